/*
 * Copies the model into the window's controls, one ModelPart at a time, and answers the messages
 * by which those controls ask for colours, tips and drawing. Data flows one way, as the handlers
 * are held const and the model is read afresh at each call. Only two things are remembered between
 * calls: how many log lines are already in the memo, and the brush for the log's background.
 * showLogColour prepares that brush and asks for a repaint, during which colours() hands it out.
 * Grid items and JobTable rows share the same numbering.
 */
#include "Win32ModelView.h"

#include "AnsiText.h"
#include "FixedGridCells.h"
#include "Win32Controls.h"
#include "ui/FormHandlers.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <windowsx.h>

namespace quelvano {
namespace {

// showAll goes through this list, so a new ModelPart needs an entry here as well as a case in
// showPart.
constexpr std::array kAllParts{ModelPart::Jobs,      ModelPart::PendingJob, ModelPart::Patterns,
                               ModelPart::ToolPaths, ModelPart::Options,    ModelPart::Status,
                               ModelPart::LogLines,  ModelPart::LogColour};

void setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wideFromAnsi(text).c_str());
}

void setCheck(HWND box, bool on) {
    Button_SetCheck(box, on ? BST_CHECKED : BST_UNCHECKED);
}

COLORREF colourOf(const Rgb& rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

} // namespace

Win32ModelView::Win32ModelView(const Win32Controls& controls, const FormHandlers& handlers)
    : m_controls(controls)
    , m_handlers(handlers) {}

Win32ModelView::~Win32ModelView() {
    // Only brushes made by CreateSolidBrush are stored here; the system's brushes are never
    // deleted.
    if (m_logBrush)
        DeleteObject(m_logBrush);
}

const SyncModel& Win32ModelView::model() const {
    return m_handlers.model();
}

void Win32ModelView::showAll() {
    for (const ModelPart part : kAllParts)
        showPart(part);
}

void Win32ModelView::showPart(ModelPart part) {
    // Most parts are rewritten whole, so showing one twice does no harm; the log lines are only
    // added to.
    switch (part) {
    case ModelPart::Jobs:
        showJobs();
        break;
    case ModelPart::PendingJob:
        setText(m_controls.control("EditFonte"), model().pendingSource());
        setText(m_controls.control("EditDestino"), model().pendingDestination());
        break;
    case ModelPart::Patterns:
        showPatterns();
        break;
    case ModelPart::ToolPaths:
        setText(m_controls.control("EditRsync"), model().rsyncPath());
        setText(m_controls.control("EditMintty"), model().terminalPath());
        break;
    case ModelPart::Options:
        // Setting a tick from code sends no BN_CLICKED, so this does not come back as a Toggle
        // event.
        setCheck(m_controls.control("CheckBoxShudwon"), model().shutdownWhenDone());
        setCheck(m_controls.control("CheckBoxSilent"), model().silent());
        setCheck(m_controls.control("CheckBoxLixeira"), model().keepsReplaced());
        // Not while the user types in it.
        if (GetFocus() != m_controls.control("EditLixeiraDias"))
            setText(m_controls.control("EditLixeiraDias"), std::to_string(model().lixeiraDays()));
        break;
    case ModelPart::Status:
        // The 0 is the bar's first part. The converted text is a temporary that lives until
        // SendMessageW returns, which is enough as the bar keeps its own copy.
        SendMessageW(m_controls.control("StatusBar1"), SB_SETTEXTW, 0,
                     reinterpret_cast<LPARAM>(wideFromAnsi(model().statusText()).c_str()));
        break;
    case ModelPart::LogLines:
        appendNewLogLines();
        break;
    case ModelPart::LogColour:
        showLogColour();
        break;
    }
}

void Win32ModelView::showRunning(bool running) {
    EnableWindow(m_controls.control("button_backup"), running ? FALSE : TRUE);
}

void Win32ModelView::selectFirstJob() {
    // The count includes the title row, so a table without jobs has 1 and nothing is selected.
    if (model().jobs().rowCount() > 1) {
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(m_controls.control("StringGrid1"), 1, state, state);
    }
}

// Row 0 is the title row, as the grid has no fixed row; the selected row stays where it was.
void Win32ModelView::showJobs() {
    const HWND grid = m_controls.control("StringGrid1");
    // Read before the items are deleted, as the selection goes with them.
    const int selected = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    SendMessageW(grid, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(grid);
    const JobTable& jobs = model().jobs();
    for (int row = 0; row < jobs.rowCount(); ++row) {
        std::array<std::string, 3> cells;
        if (row == 0) {
            for (std::size_t column = 0; column < cells.size(); ++column)
                cells[column] = JobTable::kTitles[column];
        } else {
            const Job& job = jobs.job(row);
            cells = {job.label, job.source, job.destination};
        }
        for (std::size_t column = 0; column < cells.size(); ++column) {
            std::wstring text = wideFromAnsi(cells[column]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = static_cast<int>(column);
            item.pszText = text.data();
            // The first column's insertion creates the row; the other two can only be set on a row
            // that exists.
            SendMessageW(grid, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    // The position is restored, not the job. With 4 rows and row 3 selected, losing one leaves 3
    // rows and no selection; had row 2 been selected, it would now be the job that moved up.
    if (selected >= 0 && selected < jobs.rowCount()) {
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(grid, selected, state, state);
    }
    SendMessageW(grid, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on again does not paint what changed meanwhile, so the whole grid is marked
    // for painting.
    InvalidateRect(grid, nullptr, TRUE);
}

// The selected pattern stays selected while others come and go, as a list box keeps it when an item is
// added or deleted; a removed selected pattern leaves none selected.
void Win32ModelView::showPatterns() {
    const HWND list = m_controls.control("ListBoxExclude");
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    std::wstring selectedText;
    if (selected != LB_ERR) {
        // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer has one
        // place more, cut off again afterwards.
        selectedText.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, selected, 0)) + 1);
        SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(selectedText.data()));
        selectedText.resize(selectedText.size() - 1);
    }
    // This also drops the selection, which is why its index and text were taken first.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const std::vector<std::string>& patterns = model().patterns();
    for (const std::string& pattern : patterns)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideFromAnsi(pattern).c_str()));
    if (selected == LB_ERR)
        return;
    // Only the one pattern added or removed since moved the others.
    for (const LRESULT at : {selected, selected - 1}) {
        // The text decides which place is right. With index 2 selected, removing pattern 0 brings
        // it to 1, while adding one at the end leaves it at 2. For index 0 the second try is -1,
        // which the range test rejects before the cast.
        if (at >= 0 && static_cast<std::size_t>(at) < patterns.size() &&
            wideFromAnsi(patterns[static_cast<std::size_t>(at)]) == selectedText) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            return;
        }
    }
}

// Adds only the lines the log gained, then brings the newest into view.
void Win32ModelView::appendNewLogLines() {
    const std::vector<std::string>& lines = model().log().lines();
    // Counting is enough only as long as the log grows at its end; lines already shown are not
    // compared again.
    if (m_shownLogLines >= lines.size())
        return;
    std::string added;
    for (; m_shownLogLines < lines.size(); ++m_shownLogLines)
        added += (m_shownLogLines > 0 ? "\r\n" : "") + lines[m_shownLogLines];
    const HWND memo = m_controls.control("MemoLog");
    const int end = GetWindowTextLengthW(memo);
    // An empty selection at the end makes EM_REPLACESEL insert there instead of replacing what the
    // user had selected. Its FALSE keeps the addition out of the undo buffer.
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wideFromAnsi(added).c_str()));
    SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

void Win32ModelView::showLogColour() {
    if (m_logBrush) {
        DeleteObject(m_logBrush);
        m_logBrush = nullptr;
    }
    // Without a colour the brush stays null, and colours() falls back on the button face.
    if (const std::optional<Rgb> rgb = logBackgroundRgb(model().log().colour()))
        m_logBrush = CreateSolidBrush(colourOf(*rgb));
    // The repaint makes the memo ask for its colours again, so the new brush has to be ready
    // before it.
    InvalidateRect(m_controls.control("MemoLog"), nullptr, TRUE);
}

// The log shows the run's colour; the path fields, read-only as they are, look like the fields they are.
std::optional<LRESULT> Win32ModelView::colours(HDC context, HWND from) const {
    if (from == m_controls.control("MemoLog")) {
        const std::optional<Rgb> rgb = logBackgroundRgb(model().log().colour());
        // This colour lies behind the letters and the brush fills the rest, so both must match or
        // the text would stand in strips. The brush returned remains this object's, and the caller
        // must not delete it.
        SetBkColor(context, rgb ? colourOf(*rgb) : GetSysColor(COLOR_BTNFACE));
        SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(m_logBrush ? m_logBrush : GetSysColorBrush(COLOR_BTNFACE));
    }
    for (const char* field : {"EditFonte", "EditDestino", "EditRsync", "EditMintty"}) {
        if (from == m_controls.control(field)) {
            SetBkColor(context, GetSysColor(COLOR_WINDOW));
            SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
    }
    return std::nullopt;
}

// The title row is never selected; the grid's cells are drawn by FixedGridCells.
LRESULT Win32ModelView::gridNotice(NMHDR& notice) const {
    if (notice.code == LVN_GETINFOTIPW) {
        showJobRowTip(reinterpret_cast<NMLVGETINFOTIPW&>(notice));
        return 0;
    }
    if (notice.code == LVN_ITEMCHANGING) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(notice);
        // TRUE refuses the change. Only selection is refused, so the title row can still take the
        // focus; the same check applies when showJobs or selectFirstJob sets the state.
        return change.iItem == 0 && (change.uNewState & LVIS_SELECTED) != 0 ? TRUE : FALSE;
    }
    if (notice.code == NM_CUSTOMDRAW)
        return drawGridCells(reinterpret_cast<NMLVCUSTOMDRAW&>(notice));
    return 0;
}

// A job row's tip tells the date of its last good outcome, in place of the row's own text.
void Win32ModelView::showJobRowTip(NMLVGETINFOTIPW& tip) const {
    const std::string text = m_handlers.jobRowTip(tip.iItem);
    // Leaving the buffer untouched keeps the tip the grid had prepared.
    if (text.empty() || !tip.pszText || tip.cchTextMax <= 0)
        return;
    // cchTextMax counts the terminator too: room for 80 takes at most 79 characters of the text.
    const std::wstring shown = wideFromAnsi(text).substr(0, static_cast<std::size_t>(tip.cchTextMax - 1));
    std::copy(shown.begin(), shown.end(), tip.pszText);
    tip.pszText[shown.size()] = L'\0';
}

} // namespace quelvano
