#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/disk/FolderGuard.h"

#include <optional>
#include <string>

namespace quelvano {

// The folder a job mirrors, as the disk has it: the destination itself for a source ending in "/",
// otherwise the destination's folder of the source's name, every link in it followed.
std::string jobTarget(const Job& job, PathStyle style, FolderProbe& folders);

// Why a job must not run on its own: its target is or lies inside its source (each run would nest one more
// copy), or its source lies inside its target (--delete-before would delete the source). Nothing when
// neither holds the other.
std::optional<std::string> refusalOfOwnTarget(const Job& job, PathStyle style, FolderProbe& folders);

// Why `job`, at row `row` of `jobs` (a row past the last one for a job not yet added), would wipe or mix
// another row's backup or source: its target is or nests with an earlier row's target, or lies in an
// earlier row's source, or holds another row's source, which its --delete-before would delete. A target
// in a later row's source stays allowed: a chain, where one job copies what another wrote. Nothing when the
// job keeps to its own folder.
std::optional<std::string> refusalBesideOthers(const JobTable& jobs, int row, const Job& job, PathStyle style,
                                               FolderProbe& folders);

} // namespace quelvano
