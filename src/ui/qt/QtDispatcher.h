#pragma once

#include "ui/FormDispatcher.h"
#include "ui/FormWindow.h"

#include <QObject>
#include <map>
#include <set>
#include <string_view>

class QWidget;

namespace quelvano {

class FormHandlers;
class Prompter;
class QtControls;
class QtPickers;

// Connects each row of the event table to the signal, or the event, by which Qt reports it for the
// control's kind, opens the context menus, and gives the shared actions what they need of the window.
class QtDispatcher final : public QObject, public FormWindow {
    Q_OBJECT

public:
    QtDispatcher(QWidget& window, const QtControls& controls, FormHandlers& handlers, Prompter& prompter,
                 QtPickers& pickers);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind(const EventBinding& binding);
    void bindPopupMenu(const PopupMenuBinding& binding);

    QWidget& m_window;
    const QtControls& m_controls;
    QtPickers& m_pickers;
    FormDispatcher m_dispatcher;
    // The controls whose double-clicks the table binds, and the views whose right press must leave the
    // selection alone.
    std::map<const QObject*, std::string_view> m_doubleClickable;
    std::set<const QObject*> m_popupViewports;
};

} // namespace quelvano
