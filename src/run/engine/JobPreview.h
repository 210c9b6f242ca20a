#pragma once

#include "model/JobTable.h"
#include "model/PathForm.h"
#include "run/seams/OutputRunner.h"

#include <functional>
#include <string>
#include <vector>

namespace quelvano {

// What a run of one job would do, read from rsync's itemized dry run: the job's own check, run before
// the job instead of after it.
struct JobPreview {
    // NotRsync: the program set as rsync ran, found nothing, and is not rsync.
    enum class Kind { Ready, Failed, NotStarted, NotRsync };

    Kind kind = Kind::NotStarted;
    int exitCode = 0;
    std::string rsyncPath;              // the program, as the settings hold it, when it is not rsync
    std::vector<std::string> deletions; // item names, in rsync's order
    std::vector<std::string> copies;    // everything else a run would create, send or link
    std::vector<std::string> errorLines;
};

// The items of a dry run's itemized output; lines that only touch attributes, and rsync's chatter, are
// left out.
JobPreview previewFromItemized(const std::string& itemized);

JobPreview previewOfCheck(const CapturedRun& run);

// Runs the job's dry run, with the exclusions and words a run would give it, with no terminal, and tells
// its preview once, as `checker` reports the end. A dry run that found nothing to do is only believed once
// the program has answered "--version" as rsync does.
void runPreview(OutputRunner& checker, const std::string& rsyncPath, const std::vector<std::string>& options,
                const Job& job, PathStyle style, std::function<void(JobPreview)> onDone);

// "3 itens seriam copiados e 1 item seria apagado", or why nothing could be told.
std::string previewSummary(const JobPreview& preview);

// The lines to show: the summary, then the list with the deletions first, then rsync's errors.
std::vector<std::string> previewText(const JobPreview& preview);

} // namespace quelvano
