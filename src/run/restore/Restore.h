#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/seams/OutputRunner.h"
#include "run/words/JobCommand.h"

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

// What the source holds that a restore must leave as it is, found by a dry run from the source to the copy
// over the items both hold (BuildRestoreLookParameters in RsyncWords.h).
struct RestoreLook {
    bool ran = false;
    // Items of the source newer than their copy, of another kind (file, folder, link), or links that point
    // elsewhere: a restore would delete or replace the user's newer work. Paths below the source, "/" between
    // names, with no "/" at the end.
    std::vector<std::string> kept;
    // Those, and links that differ only in their time: everything the restore is not to touch.
    std::vector<std::string> leftOut;
    std::string failure; // why it could not tell, when it could not
};

RestoreLook restoreLookOf(const CapturedRun& run);

// What a restore would do, from its dry run.
struct RestorePreview {
    bool ran = false;    // rsync ran and ended with 0
    int restored = 0;    // items it would write into the source
    int replacing = 0;   // of those, files the source already holds
    int kept = 0;        // items of the source left as they are, newer or of another kind than the copy's
    std::string failure; // why it could not tell, when it could not
};

RestorePreview restorePreviewOf(const CapturedRun& run, int kept);

// "3 itens seriam restaurados, 1 substituiria arquivos da origem", and the items kept when there are any.
std::string restorePreviewText(const RestorePreview& preview);

} // namespace quelvano
