#pragma once

#include "model/SyncModel.h"

#include <cstddef>
#include <optional>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace quelvano {

class FormHandlers;
class Win32Controls;

// Shows the model in the window's controls: the job grid, whose item 0 is the title row, the pattern list,
// the fields, the tick boxes, the status bar and the log with its colour.
class Win32ModelView {
public:
    Win32ModelView(const Win32Controls& controls, const FormHandlers& handlers);
    ~Win32ModelView();

    Win32ModelView(const Win32ModelView&) = delete;
    Win32ModelView& operator=(const Win32ModelView&) = delete;

    void showAll();
    void showPart(ModelPart part);
    // "Sincronizar Agora" cannot start a second run.
    void showRunning(bool running);
    // Once the jobs are loaded, the grid starts on the first job row.
    void selectFirstJob();

    // The colours of a read-only control's WM_CTLCOLORSTATIC; none for a control drawn as the system does.
    std::optional<LRESULT> colours(HDC context, HWND from) const;
    // The grid's WM_NOTIFY: its tips, its fixed cells and the title row that is never selected.
    LRESULT gridNotice(NMHDR& notice) const;

private:
    const SyncModel& model() const;
    void showJobs();
    void showPatterns();
    void appendNewLogLines();
    void showLogColour();
    void showJobRowTip(NMLVGETINFOTIPW& tip) const;

    const Win32Controls& m_controls;
    const FormHandlers& m_handlers;
    HBRUSH m_logBrush = nullptr; // none while the log has the button face colour
    std::size_t m_shownLogLines = 0;
};

} // namespace quelvano
