#pragma once

#include "model/DateTimeText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// What a run deletes or overwrites is moved by rsync into a folder of the day inside the job's
// destination, keeping its folder path, and kept for a number of days.
inline constexpr const char* kLixeiraFolderName = ".quelvano-lixeira";

// The lixeira of a destination folder, as the system opens it.
std::string lixeiraIn(std::string destination);

// "2026-12-16": the name of the day's folder.
std::string lixeiraDayName(const LocalDateTime& day);

// The day a folder of the lixeira is named after; nothing for any other name.
std::optional<LocalDateTime> lixeiraDay(std::string_view name);

// rsync's words that keep what the job deletes or replaces in today's folder. The folder is given
// relative to the destination, which rsync reads it against, so it needs no path form of its own; and the
// lixeira is protected from the mirror's deletions.
std::vector<std::string> lixeiraOptions(const LocalDateTime& today);

// The names among `names` of the days older than `keepDays` days before today.
std::vector<std::string> expiredLixeiraDays(const std::vector<std::string>& names, const LocalDateTime& today,
                                            int keepDays);

} // namespace quelvano
