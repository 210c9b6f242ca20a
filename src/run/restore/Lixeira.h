#pragma once

#include "model/DateTimeText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// What a run deletes or overwrites is moved by rsync into a folder of that run inside the job's
// destination, keeping its folder path, and kept for a number of days.
inline constexpr const char* kLixeiraFolderName = ".quelvano-lixeira";

// The lixeira of a destination folder, as the system opens it.
std::string lixeiraIn(std::string destination);

// "2026-12-16": the name of a day, as --from takes it and as earlier versions named the one folder that
// all of a day's runs shared.
std::string lixeiraDayName(const LocalDateTime& day);

// The day a folder of the lixeira is named after; nothing for any other name.
std::optional<LocalDateTime> lixeiraDay(std::string_view name);

// A folder of the lixeira: "2026-12-16_023000" for the run started at 02:30:00, "2026-12-16_023000-2" for
// a second one in that second (another job into the same destination), or "2026-12-16", the whole day's
// folder that earlier versions kept, older than any run's folder of its day.
struct LixeiraRun {
    LocalDateTime when;
    bool wholeDay = false; // a day's folder of an earlier version: no time
    int count = 1;
};

// The run a folder of the lixeira is named after; nothing for any other name.
std::optional<LixeiraRun> lixeiraRun(std::string_view name);

// The folder's name for a run started at `started`, the `count`th of that second.
std::string lixeiraRunName(const LocalDateTime& started, int count = 1);

// A name for a run started at `started` that none of `taken` (every name in the lixeira, folders, files
// and links alike) holds: what is kept is never written over, nor written through a link.
std::string freeLixeiraRunName(const std::vector<std::string>& taken, const LocalDateTime& started);

// "2026-12-16 02:30:00", "2026-12-16 02:30:00 (2)", or "2026-12-16" for a whole day's folder.
std::string lixeiraRunText(std::string_view name);

// The runs among `names`, newest first; other names are left out.
std::vector<std::string> lixeiraRunsNewestFirst(const std::vector<std::string>& names);

// The runs among `names` by day, newest day first, each day's runs newest first.
std::vector<std::vector<std::string>> lixeiraRunsByDay(const std::vector<std::string>& names);

// True when `from` names a day ("2026-12-16") or a run ("2026-12-16_023000") as --from takes it.
bool isLixeiraFrom(std::string_view from);

// The folder among `names` that --from `from` means: the run it names, or for a day the newest run of that
// day; nothing when the lixeira holds none.
std::optional<std::string> lixeiraRunFor(const std::vector<std::string>& names, std::string_view from);

// The names among `names` of the runs (and earlier versions' days) older than `keepDays` days before
// today.
std::vector<std::string> expiredLixeiraDays(const std::vector<std::string>& names, const LocalDateTime& today,
                                            int keepDays);

} // namespace quelvano
