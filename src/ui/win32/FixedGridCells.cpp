/*
 * Keeps a list view's first row and first column in place, in the button face colour, while the
 * other cells scroll. drawGridCells answers the custom draw stages: it paints those cells itself
 * where the control puts them, then, once the control has finished, drawFixedBands paints them
 * again at the unscrolled edges. Positions are read from the control through measuresOf whenever
 * they are needed, so no scroll state is kept between calls. stopKeysAtFixedCells corrects the
 * selection and the scrolling after the control has handled a key.
 */
#include "FixedGridCells.h"

#include <algorithm>
#include <iterator>

namespace quelvano {
namespace {

struct GridMeasures {
    POINT origin{}; // where the title row's first cell lies when the grid is not scrolled
    int rowHeight = 0;
    int labelWidth = 0;
    bool scrolledDown = false;
    bool scrolledRight = false;
};

GridMeasures measuresOf(HWND grid) {
    GridMeasures measures;
    RECT titleRow{};
    // An empty grid has no row 0, so the measures stay zero: drawFixedBands takes a row height of
    // 0 as nothing to draw, and onFixedCell finds no fixed cell at coordinates of 0 or more.
    if (!ListView_GetItemRect(grid, 0, &titleRow, LVIR_BOUNDS))
        return measures;
    measures.rowHeight = titleRow.bottom - titleRow.top;
    measures.labelWidth = ListView_GetColumnWidth(grid, 0);
    // A report list view scrolls by whole rows down and by pixels across.
    const int topRow = ListView_GetTopIndex(grid);
    const int across = GetScrollPos(grid, SB_HORZ);
    // Adding the scrolled distance back undoes the scroll: with rows 18 pixels high and row 3 on
    // top, row 0 reports its top at -54, and -54 + 3 * 18 gives 0.
    measures.origin = POINT{titleRow.left + across, titleRow.top + topRow * measures.rowHeight};
    measures.scrolledDown = topRow > 0;
    measures.scrolledRight = across > 0;
    return measures;
}

// A cell where the list view puts it, without the grid lines on its right and at its bottom.
RECT cellRect(HWND grid, int item, int column) {
    RECT cell{};
    if (column == 0) {
        // For subitem 0 the control would return the bounds of the whole row, so the row's
        // rectangle is cut to the first column's width instead.
        ListView_GetItemRect(grid, item, &cell, LVIR_BOUNDS);
        cell.right = cell.left + ListView_GetColumnWidth(grid, 0);
    } else {
        ListView_GetSubItemRect(grid, item, column, LVIR_BOUNDS, &cell);
    }
    cell.right -= 1;
    cell.bottom -= 1;
    return cell;
}

void drawFixedCell(HDC context, HWND grid, int item, int column, RECT cell) {
    FillRect(context, &cell, GetSysColorBrush(COLOR_BTNFACE));
    wchar_t text[256] = {};
    LVITEMW cellText{};
    cellText.iSubItem = column;
    cellText.pszText = text;
    // Text longer than 255 characters is cut, as the last place holds the terminator.
    cellText.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(grid, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cellText));
    const HGDIOBJ font = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(grid, WM_GETFONT, 0, 0)));
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
    cell.left += 2;
    DrawTextW(context, text, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(context, font);
}

// Once the grid is scrolled, the fixed cells are drawn again over what scrolled under them: the label
// column at the left edge, then the title row at the top, its first cell last.
void drawFixedBands(HDC context, HWND grid) {
    const GridMeasures measures = measuresOf(grid);
    if (measures.rowHeight == 0)
        return;
    if (measures.scrolledRight) {
        const int first = ListView_GetTopIndex(grid);
        // One row more than the full ones that fit, as the bottom row may show only in part: with
        // row 3 on top, 10 per page and 20 items, rows 3 to 13 are drawn.
        const int last = std::min(first + ListView_GetCountPerPage(grid) + 1, ListView_GetItemCount(grid));
        for (int item = first; item < last; ++item) {
            RECT cell = cellRect(grid, item, 0);
            OffsetRect(&cell, measures.origin.x - cell.left, 0);
            drawFixedCell(context, grid, item, 0, cell);
        }
    }
    if (measures.scrolledDown) {
        const HWND header = ListView_GetHeader(grid);
        const int columns = header ? Header_GetItemCount(header) : 0;
        // Column 0 is left to the corner below: the title cells still move across with the scroll
        // and would cover it.
        for (int column = 1; column < columns; ++column) {
            RECT cell = cellRect(grid, 0, column);
            OffsetRect(&cell, 0, measures.origin.y - cell.top);
            drawFixedCell(context, grid, 0, column, cell);
        }
    }
    if (measures.scrolledRight || measures.scrolledDown) {
        RECT corner = cellRect(grid, 0, 0);
        OffsetRect(&corner, measures.origin.x - corner.left, measures.origin.y - corner.top);
        drawFixedCell(context, grid, 0, 0, corner);
    }
}

} // namespace

LRESULT drawGridCells(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Each stage has to ask for the next; without these flags neither the items nor the end of
        // painting would be notified.
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const auto item = static_cast<int>(draw.nmcd.dwItemSpec);
        if (item == 0 || draw.iSubItem == 0) {
            const HWND grid = draw.nmcd.hdr.hwndFrom;
            drawFixedCell(draw.nmcd.hdc, grid, item, draw.iSubItem, cellRect(grid, item, draw.iSubItem));
            return CDRF_SKIPDEFAULT;
        }
        draw.clrTextBk = CLR_DEFAULT;
        draw.clrText = CLR_DEFAULT;
        return CDRF_NEWFONT;
    }
    case CDDS_POSTPAINT:
        drawFixedBands(draw.nmcd.hdc, draw.nmcd.hdr.hwndFrom);
        return CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

bool onFixedCell(HWND grid, POINT at) {
    const GridMeasures measures = measuresOf(grid);
    return at.x < measures.origin.x + measures.labelWidth || at.y < measures.origin.y + measures.rowHeight;
}

POINT gridScroll(HWND grid) {
    return POINT{GetScrollPos(grid, SB_HORZ), GetScrollPos(grid, SB_VERT)};
}

void stopKeysAtFixedCells(HWND grid, int selectedBefore) {
    int selected = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    // No selection after a key that began on a job row is taken as a move onto the title row. Row
    // 1 gets the focus too, so the next arrow key starts from there.
    if (selected < 0 && selectedBefore > 0 && ListView_GetItemCount(grid) > 1) {
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(grid, 1, state, state);
        ListView_EnsureVisible(grid, 1, FALSE);
        selected = 1;
    }
    // Measured only now, as ListView_EnsureVisible may have scrolled the grid.
    const GridMeasures measures = measuresOf(grid);
    // The drawn title row covers the top row. With row 4 selected and on top, scrolling back by
    // one row height puts row 3 there and row 4 just below the title.
    if (selected > 0 && measures.scrolledDown && selected == ListView_GetTopIndex(grid))
        ListView_Scroll(grid, 0, -measures.rowHeight);
}

} // namespace quelvano
