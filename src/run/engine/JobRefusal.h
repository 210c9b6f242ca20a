#pragma once

#include "model/PathForm.h"
#include "run/disk/FolderGuard.h"

#include <optional>
#include <string>

namespace quelvano {

class DestinationDrives;
class SyncModel;

// Why job row `row` must not run now, by every rule a run keeps before it writes: values the settings
// file cannot give back whole, relative or missing folders, a target that holds its own source or lies
// inside it, an empty source over a full backup, and a target another row already mirrors into or whose
// source it holds. Nothing when the job may run. A run, its dry run and "Simular" all ask here, so that
// what they show is what a run does.
std::optional<std::string> refusalOfJob(const SyncModel& model, int row, PathStyle style,
                                        FolderProbe& folders);

// Why job row `row`'s copy must not be brought back into its source: the same rules but the folders'
// state, since a restore is most needed where the source is empty or gone; and, with `drives`, the drive
// tie as a run nobody answers keeps it: another drive at the copy's place, or an empty mount point, holds
// someone else's files or none, and is never read back into the source.
std::optional<std::string> refusalOfRestore(const SyncModel& model, int row, PathStyle style,
                                            FolderProbe& folders, DestinationDrives* drives);

// Why a job not yet in the table must not be added to it: its target would hold its own source or lie
// inside it, or wipe or mix another row's backup or source.
std::optional<std::string> refusalOfNewJob(const SyncModel& model, const Job& job, PathStyle style,
                                           FolderProbe& folders);

} // namespace quelvano
