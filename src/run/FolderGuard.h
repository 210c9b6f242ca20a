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
    // The path with every link in it followed, as far as it exists, in the form this system compares.
    virtual std::string resolved(const std::string& path) { return path; }
};

// Why a job must not start, since rsync would copy nothing, copy into its own source, read a word as an
// option or delete the backup; nothing when it may. The job's paths are in rsync's form for `style`.
std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders);

} // namespace quelvano
