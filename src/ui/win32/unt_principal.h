#pragma once

#include "ui/FormHandlers.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace quelvano {

class Win32Pickers;

// The program's one window on Windows, built from the control table (ui/ControlTable.h) with the
// system's own controls. It shows the SyncModel its handlers own, refreshing what the model says changed,
// and each handler is a thin call into FormHandlers.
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
    HWND control(std::string_view name) const { return m_controls.at(name); }
    SyncModel& model() { return m_handlers.model(); }
    const SyncRun& run() const { return m_handlers.run(); }

    void FormCreate();
    // True when the window may close: the settings are saved.
    bool FormClose();
    void EditFonteDblClick();
    void EditDestinoDblClick();
    void ButtonAddJobClick();
    void RemoverTrabalho1Click();
    void Simular1Click();
    // The command the run would start for the current row goes to the clipboard.
    void CopiarComando1Click();
    void EditRsyncDblClick();
    void EditMinttyDblClick();
    void button_backupClick();
    void ButtonExcludeClick();
    void RemoverItem1Click();
    void Sobre1Click();
    void Agendar1Click();
    void Sair1Click();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool command(int id, int notification);
    LRESULT gridNotice(const NMHDR* notice);
    LRESULT logColours(HDC context, HWND from);
    void showContextMenu(HWND from, LPARAM at);
    void endSession();
    bool isChecked(std::string_view name) const;

    void createWindow();
    void createControls();
    HWND createControl(std::size_t index);
    void createPickerHints();
    void fitLabelToText(HWND label, int tableHeight) const;
    void createMenus();
    void fitClientArea();
    void fitGridRows();
    void showSheet(int index);

    void showPart(ModelPart part);
    void showJobs();
    void showPatterns();
    void appendNewLogLines();
    void showLogColour();

    std::optional<std::string> pickedFolder();
    std::optional<std::string> pickedFile();
    std::optional<int> currentJobRow() const;
    void showJobRowTip(NMLVGETINFOTIPW& tip) const;
    std::optional<std::size_t> selectedPattern() const;

    Prompter& m_prompter;
    Win32Pickers& m_pickers;
    FormHandlers m_handlers;
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    HBITMAP m_banner = nullptr;
    HBRUSH m_logBrush = nullptr; // none while the log has the button face colour
    HMENU m_mainMenu = nullptr;
    std::map<std::string_view, HMENU> m_popupMenus;
    std::map<std::string_view, HWND> m_controls;
    std::vector<HWND> m_sheets;
    HWND m_lastFocus = nullptr;
    std::size_t m_shownLogLines = 0;
    bool m_closedByObject = false;
};

} // namespace quelvano
