#pragma once

#include "model/DateTimeText.h"

#include <string>

namespace quelvano {

// The user's date and time settings, from the locale's LC_TIME.
RegionalSettings readRegionalSettings();

// The same from the locale's strftime formats (D_FMT, T_FMT) and AM/PM strings.
RegionalSettings regionalSettingsFromFormats(const std::string& dateFormat, const std::string& timeFormat,
                                             const std::string& am, const std::string& pm);

} // namespace quelvano
