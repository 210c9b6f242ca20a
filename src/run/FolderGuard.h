#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"

#include <optional>
#include <string>

namespace quelvano {

enum class FolderState { Missing, Empty, HoldsEntries };

// Looks at folders on the disk; tests give their own.
class FolderProbe {
public:
    virtual ~FolderProbe() = default;
    // Anything that is not a folder, or cannot be read, counts as missing.
    virtual FolderState state(const std::string& path) = 0;
};

// The folder rsync writes the job's items into, in rsync's form.
std::string folderWrittenInto(const std::string& source, const std::string& destination);

// Why a job must not start, since rsync would copy nothing or delete the backup; nothing when it may.
// The job's paths are in rsync's form for `style`.
std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders);

} // namespace quelvano
