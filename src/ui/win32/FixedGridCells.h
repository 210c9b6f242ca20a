#pragma once

#include <windows.h>
// windows.h first: the common controls' header needs its types.
#include <commctrl.h>

namespace quelvano {

// The job grid's fixed cells, its title row and its label column, as Windows string grids have them: in the
// button face colour, their text 2 pixels in from the left, never selected, and in place while the rest
// scrolls under them, which a report list view does not do by itself.

// The answer to the grid's NM_CUSTOMDRAW.
LRESULT drawGridCells(NMLVCUSTOMDRAW& draw);

// Whether a point of the grid's client area lies on its title row or its label column.
bool onFixedCell(HWND grid, POINT at);

// Where the grid is scrolled to, to tell whether a message scrolled it.
POINT gridScroll(HWND grid);

// After a key: the keys stop at the first job row, as at a fixed row (a move onto the title row, which is
// never selected, would leave no row selected), and a row they put under the title row comes out from
// under it. `selectedBefore` is the row selected before the key.
void stopKeysAtFixedCells(HWND grid, int selectedBefore);

} // namespace quelvano
