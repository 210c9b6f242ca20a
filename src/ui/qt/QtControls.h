#pragma once

#include <QWidget>
#include <map>
#include <string_view>

class QAction;
class QMainWindow;
class QMenu;

namespace quelvano {

// A text of the control table, which holds UTF-8.
QString fromDesign(std::string_view text);

// The window's controls and menus, built from the control table: each widget and menu item has its
// table name as objectName, so that tests and screen readers find it, and its place and texts from the
// table.
class QtControls {
public:
    // Fills the window's central widget, its menu bar and its status bar. "Agendar…" is disabled where
    // nothing can schedule runs.
    void build(QMainWindow& window, bool canSchedule);

    QWidget* widget(std::string_view name) const { return m_widgets.at(name); }
    template <typename Widget> Widget* control(std::string_view name) const {
        return static_cast<Widget*>(widget(name));
    }
    QAction* menuItem(std::string_view name) const { return m_menuItems.at(name); }
    bool isMenuItem(std::string_view name) const { return m_menuItems.contains(name); }
    QMenu* popupMenu(std::string_view menu) const { return m_popupMenus.at(menu); }

private:
    void createControls(QMainWindow& window);
    void setUpControls();
    void createMenus(QMainWindow& window, bool canSchedule);

    std::map<std::string_view, QWidget*> m_widgets;
    std::map<std::string_view, QAction*> m_menuItems;
    std::map<std::string_view, QMenu*> m_popupMenus;
};

} // namespace quelvano
