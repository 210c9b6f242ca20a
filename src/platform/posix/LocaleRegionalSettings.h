#pragma once

#include "model/DateTimeText.h"

#include <string>

namespace quelvano {

// The user's date and time settings, from the locale's LC_TIME.
RegionalSettings readRegionalSettings();

// The same from the locale's strftime formats (D_FMT, T_FMT) and AM/PM strings. twelveHourFormat is the
// locale's T_FMT_AMPM, which %r in the time format stands for.
RegionalSettings regionalSettingsFromFormats(const std::string& dateFormat, const std::string& timeFormat,
                                             const std::string& am, const std::string& pm,
                                             const std::string& twelveHourFormat = "%I:%M:%S %p");

} // namespace quelvano
