#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/disk/FolderGuard.h"

#include <string>
#include <vector>

namespace quelvano {

// A file written while rsync copies it leaves a copy of old and new blocks that rsync's log calls whole.
// rsync gives each copy the time its source had when rsync listed it, so once the job has ended well, a
// source whose size or time no longer matches its copy's was written meanwhile. Only the files rsync's log
// says it wrote are read again, never the whole trees.

// How far apart two times in whole seconds may be and still be the same: FAT keeps them to 2 seconds, and
// its jobs tell rsync so with --modify-window.
int timeTolerance(const std::vector<std::string>& rsyncWords);

// The files of `written` (rsync's names, relative to the destination it was given) whose source no longer
// matches its copy, each named relative to the job's source folder. `job` is as rsync was given it, in
// rsync's form for `style`. A file gone from either side since is left to the next run.
std::vector<std::string> filesChangedDuringCopy(FolderProbe& folders, const Job& job, PathStyle style,
                                                const std::vector<std::string>& written,
                                                int toleranceSeconds);

// " - Tarefa1 com problema: 1 arquivo mudou durante a cópia: banco.db; será copiado de novo na próxima
// execução", naming at most three.
std::string changedDuringCopyLine(int row, const std::vector<std::string>& names);

// For the history: every name.
std::vector<std::string> changedDuringCopyDetails(const std::vector<std::string>& names);

} // namespace quelvano
