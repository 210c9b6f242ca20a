#pragma once

#include <cstddef>
#include <map>
#include <string_view>
#include <vector>
#include <windows.h>

namespace quelvano {

// The window's controls and menus, built from the control table with the system's own controls, and the
// font, banner and pop-up menus they use. Each control is a child window whose GetDlgCtrlID is
// controlId(name); the tab sheets are children of the tab control.
class Win32Controls {
public:
    Win32Controls() = default;
    ~Win32Controls();

    Win32Controls(const Win32Controls&) = delete;
    Win32Controls& operator=(const Win32Controls&) = delete;

    // Fills the window, whose menu bar is there already and empty, and gives it the table's client size.
    // "Agendar…" is left out where nothing can schedule runs.
    void build(HWND window, bool canSchedule);
    // Once the grid holds its title row, which tells how high the system makes the rows.
    void fitGridRows();

    HWND window() const { return m_window; }
    HWND control(std::string_view name) const { return m_controls.at(name); }
    HMENU popupMenu(std::string_view menu) const { return m_popupMenus.at(menu); }
    std::size_t sheetCount() const { return m_sheets.size(); }
    void showSheet(int index);

private:
    void createControls();
    HWND createControl(std::size_t index);
    void createPickerHints();
    void fitLabelToText(HWND label, int tableHeight) const;
    void createMenus(bool canSchedule);
    void fitClientArea();

    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    HBITMAP m_banner = nullptr;
    std::map<std::string_view, HMENU> m_popupMenus;
    std::map<std::string_view, HWND> m_controls;
    std::vector<HWND> m_sheets;
};

} // namespace quelvano
