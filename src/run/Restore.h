#pragma once

#include "JobCommand.h"
#include "OutputRunner.h"
#include "model/JobTable.h"
#include "model/PathForm.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// Where a job's copy lies and the folder it goes back into, in rsync's form, each ending in "/".
struct RestorePaths {
    std::string from;
    std::string into;
};

// `job` as rsync is given it (rsyncJob). The mirror holds the job's folder under its own name, or, for a
// source ending in "/", right in the destination; a day of the lixeira holds it at the same place below
// that day's folder.
RestorePaths restorePaths(const Job& job, const std::optional<std::string>& lixeiraDay);

// The terminal's command for a restore of job `row`: rsync copies back what the copy holds, never
// deletes anything in the source, and leaves the drive's marker and the lixeira where they are. Unless
// `replaceNewer`, a source file newer than its copy is kept.
JobCommand BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                  bool replaceNewer, const RestorePaths& paths);

// The same as a dry run that itemizes, for rsync run with no terminal.
std::vector<std::string> BuildRestorePreviewParameters(bool replaceNewer, const RestorePaths& paths);

// What a restore would do, from its dry run.
struct RestorePreview {
    bool ran = false;    // rsync ran and ended with 0
    int restored = 0;    // items it would write into the source
    int replacing = 0;   // of those, files the source already holds
    std::string failure; // why it could not tell, when it could not
};

RestorePreview restorePreviewOf(const CapturedRun& run);

// "3 itens seriam restaurados, 1 substituiria arquivos da origem".
std::string restorePreviewText(const RestorePreview& preview);

} // namespace quelvano
