#pragma once

#include "model/DateTimeText.h"

#include <windows.h>

namespace quelvano {

// The user's date and time settings, with the changes made in the Region control panel.
RegionalSettings readWindowsRegionalSettings();

// A locale's own date and time settings, whatever the user changed.
RegionalSettings windowsLocaleDefaults(LCID locale);

} // namespace quelvano
