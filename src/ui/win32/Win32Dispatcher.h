#pragma once

#include "ui/FormDispatcher.h"
#include "ui/FormWindow.h"

#include <windows.h>

namespace quelvano {

class FormHandlers;
class Prompter;
class Win32Controls;
class Win32Pickers;

// Turns the window's WM_COMMAND messages, its controls' double-clicks and its context-menu requests into
// the event table's events, and gives the shared actions what they need of the window.
class Win32Dispatcher final : public FormWindow {
public:
    Win32Dispatcher(const Win32Controls& controls, FormHandlers& handlers, Prompter& prompter,
                    Win32Pickers& pickers);

    // A control's notice or a menu item; false when the table binds nothing to it.
    bool command(int id, int notification);
    // kControlDoubleClicked: wParam is the control's identifier.
    void doubleClicked(int id);
    // WM_CONTEXTMENU: `at` is the place on screen, or -1 from the keyboard.
    void contextMenu(HWND from, LPARAM at);

    std::optional<std::string> pickFolder() override;
    std::optional<std::string> pickFile(const std::string& lastPicked) override;
    std::optional<int> currentJobRow() const override;
    std::optional<std::size_t> selectedPattern() const override;
    bool isChecked(std::string_view control) const override;
    std::optional<std::string> fieldText(std::string_view control) const override;
    void setFieldText(std::string_view control, const std::string& text) override;
    void clearField(std::string_view control) override;
    void copyToClipboard(const std::string& text) override;
    void openScheduleBox(FormHandlers& handlers) override;
    void openRemoteBox(FormHandlers& handlers) override;
    void close() override;

private:
    std::optional<std::string> keptPath(const std::optional<std::wstring>& picked);

    const Win32Controls& m_controls;
    Prompter& m_prompter;
    Win32Pickers& m_pickers;
    FormDispatcher m_dispatcher;
};

} // namespace quelvano
