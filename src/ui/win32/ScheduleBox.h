#pragma once

#include "ui/FormHandlers.h"

#include <windows.h>

namespace quelvano {

// The identifiers of the box's controls, by which a test or a driver finds them.
namespace scheduleBox {
inline constexpr WORD kOn = 100;
inline constexpr WORD kTime = 101;
inline constexpr WORD kFirstDay = 110; // Monday; Sunday is kFirstDay + 6
inline constexpr WORD kNextRun = 120;
inline constexpr WORD kLastRun = 121;
inline constexpr WORD kPlace = 122;
} // namespace scheduleBox

// "Agendar…": on or off, the time of day and the days of the week, the next run such a schedule makes and
// how the last run with no window ended. OK puts the schedule in place, or takes it away; the box stays
// open when the system refused. True when the schedule was changed.
bool runScheduleBox(HWND owner, FormHandlers& handlers);

} // namespace quelvano
