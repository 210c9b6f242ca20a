/*
 * Turns Qt signals and events into dispatches of a control name and a form event, and answers the
 * shared form code's questions about the window. The constructor walks the event table and the
 * context menu table once, so the controls and menus must be built before it runs. Signals reach
 * the FormDispatcher through a lambda, double-clicks through eventFilter; the dispatcher holds
 * this same object as its FormWindow. Text is std::string on the shared side and QString on Qt's
 * side, converted here in both directions.
 */
#include "QtDispatcher.h"

#include "QtControls.h"
#include "RemoteBox.h"
#include "ScheduleBox.h"
#include "ui/FormHandlers.h"
#include "ui/qt/QtPickers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace quelvano {

// The dispatcher receives *this while the object is still under construction; the bindings that
// lead to it are made in the body, when every member exists.
QtDispatcher::QtDispatcher(QWidget& window, const QtControls& controls, FormHandlers& handlers,
                           Prompter& prompter, QtPickers& pickers)
    : m_window(window)
    , m_controls(controls)
    , m_pickers(pickers)
    , m_dispatcher(handlers, *this, prompter) {
    for (const EventBinding& binding : kEventTable)
        bind(binding);
    for (const PopupMenuBinding& binding : kPopupMenuTable)
        bindPopupMenu(binding);
}

void QtDispatcher::bind(const EventBinding& binding) {
    // The lambda and m_doubleClickable keep a string_view rather than a copy of the text, so the
    // table's names must outlive this object.
    const std::string_view name = binding.control;
    const FormEvent event = binding.event;
    const auto dispatch = [this, name, event] {
        m_dispatcher.dispatch(name, event);
    };
    switch (event) {
    case FormEvent::Click:
        // A click row may name a menu item or a button. Menu items are QActions, not widgets, so
        // they live in another map and have to be told apart first.
        if (m_controls.isMenuItem(name))
            connect(m_controls.menuItem(name), &QAction::triggered, this, dispatch);
        else
            connect(m_controls.control<QAbstractButton>(name), &QAbstractButton::clicked, this, dispatch);
        break;
    case FormEvent::Toggle:
        connect(m_controls.control<QAbstractButton>(name), &QAbstractButton::toggled, this, dispatch);
        break;
    case FormEvent::Change:
        // textEdited reports only the user's edits, so setFieldText and clearField do not come
        // back as a Change; textChanged would report those too.
        connect(m_controls.control<QLineEdit>(name), &QLineEdit::textEdited, this, dispatch);
        break;
    case FormEvent::Exit:
        connect(m_controls.control<QLineEdit>(name), &QLineEdit::editingFinished, this, dispatch);
        break;
    case FormEvent::DoubleClick: {
        // The map's key must be the object that carries the filter, since eventFilter looks up the
        // watched object itself.
        QWidget* control = m_controls.widget(name);
        m_doubleClickable[control] = name;
        control->installEventFilter(this);
        break;
    }
    }
}

void QtDispatcher::bindPopupMenu(const PopupMenuBinding& binding) {
    auto* view = m_controls.control<QAbstractItemView>(binding.control);
    QMenu* menu = m_controls.popupMenu(binding.menu);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the requested position in its viewport's coordinates, so the viewport,
    // not the view, maps it to the screen.
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
    // Mouse presses inside an item view arrive at its viewport; a filter on the view itself would
    // miss them.
    m_popupViewports.insert(view->viewport());
    view->viewport()->installEventFilter(this);
}

// Returning true consumes the event, so a bound double-click never reaches the control's own
// handling, while the rest goes on to Qt.
bool QtDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto found = m_doubleClickable.find(watched);
        if (found != m_doubleClickable.end()) {
            m_dispatcher.dispatch(found->second, FormEvent::DoubleClick);
            return true;
        }
    }
    // Opening a context menu leaves the selection where the user put it: "Remover Trabalho" and "Remover
    // Item" act on the row or pattern selected before the right click.
    if (m_popupViewports.contains(watched) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QObject::eventFilter(watched, event);
}

std::optional<std::string> QtDispatcher::pickFolder() {
    if (const std::optional<QString> picked =
            m_pickers.pickFolder(&m_window, QString::fromUtf8(kFolderInstruction)))
        return picked->toStdString();
    return std::nullopt;
}

std::optional<std::string> QtDispatcher::pickFile(const std::string& lastPicked) {
    if (const std::optional<QString> picked =
            m_pickers.pickFile(&m_window, QString::fromStdString(lastPicked)))
        return picked->toStdString();
    return std::nullopt;
}

// The row counts the grid's title row as 0, so the first job is row 1.
std::optional<int> QtDispatcher::currentJobRow() const {
    const QModelIndex current = m_controls.control<QTableView>("StringGrid1")->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

// Asks for the selection rather than the current index, because a list can have a current item
// with nothing selected. The list allows a single selection, so the first index is the only one.
std::optional<std::size_t> QtDispatcher::selectedPattern() const {
    const QModelIndexList selected =
        m_controls.control<QListView>("ListBoxExclude")->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(selected.first().row());
}

bool QtDispatcher::isChecked(std::string_view control) const {
    return m_controls.control<QAbstractButton>(control)->isChecked();
}

std::optional<std::string> QtDispatcher::fieldText(std::string_view control) const {
    return m_controls.control<QLineEdit>(control)->text().toStdString();
}

void QtDispatcher::setFieldText(std::string_view control, const std::string& text) {
    m_controls.control<QLineEdit>(control)->setText(QString::fromStdString(text));
}

void QtDispatcher::clearField(std::string_view control) {
    m_controls.control<QLineEdit>(control)->clear();
}

void QtDispatcher::copyToClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtDispatcher::openScheduleBox(FormHandlers& handlers) {
    ScheduleBox box(handlers, &m_window);
    box.exec();
}

void QtDispatcher::openRemoteBox(FormHandlers& handlers) {
    RemoteBox box(handlers, &m_window);
    box.exec();
}

void QtDispatcher::close() {
    m_window.close();
}

} // namespace quelvano
