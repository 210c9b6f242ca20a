#pragma once

#include "Win32Controls.h"
#include "Win32Dispatcher.h"
#include "Win32ModelView.h"
#include "ui/FormHandlers.h"

#include <optional>
#include <string_view>
#include <windows.h>

namespace quelvano {

class Win32Pickers;

// The program's one window on Windows: its controls built from the control table (Win32Controls), the
// SyncModel its handlers own shown in them (Win32ModelView), and their events run as the event table says
// (Win32Dispatcher, ui/FormEvents.h). This class owns the window and answers the messages that concern the
// whole window: its tabs, its focus, its closing and the end of the session.
//
// Other programs may drive it by messages, as a person would through its controls:
// - the window's class is "TForm1" and its caption the first version's, "Quelvano - v1.0.0.5";
// - each control of the table is a child window whose GetDlgCtrlID is controlId(name), under the control
//   the table names as its parent; the tab sheets are children of the tab control, and selecting a tab
//   (TCM_SETCURFOCUS or TCM_SETCURSEL) shows its sheet;
// - the job grid is a report list view whose item 0 is the title row; the status bar has one part;
// - every menu item, the context menus' too, is a WM_COMMAND to the window with menuItemId(name):
//   the jobs' menu ("Remover Trabalho", "Simular", "Copiar comando", "Restaurar…") acts on the grid's
//   selected row, "Remover Item" on the list's selected pattern;
// - a double-click on a path field (WM_LBUTTONDBLCLK to its edit) opens its picker;
// - the boxes are captioned "Quelvano"; a question's buttons are IDYES "&Sim" and IDNO "&Não".
class TForm1 {
public:
    // Creates the window hidden and runs FormCreate, so the settings are loaded, and any message about
    // them shown, before the window is. The folder and file dialogs are the window's own: the shared form
    // never opens them.
    TForm1(const FormSeams& seams, Win32Pickers& pickers);
    ~TForm1();

    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const { return m_window; }
    // Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to the one before; true when
    // the message was such a key and has been handled.
    bool switchesTab(const MSG& message);
    HWND control(std::string_view name) const { return m_controls.control(name); }
    SyncModel& model() { return m_handlers.model(); }
    const SyncRun& run() const { return m_handlers.run(); }

    void FormCreate();
    // True when the window may close: the settings are saved.
    bool FormClose();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> notice(NMHDR& notice);
    void createWindow();
    void endSession();

    Prompter& m_prompter;
    FormHandlers m_handlers;
    HWND m_window = nullptr;
    Win32Controls m_controls;
    Win32ModelView m_view;
    Win32Dispatcher m_dispatcher;
    HWND m_lastFocus = nullptr;
    bool m_closedByObject = false;
};

} // namespace quelvano
