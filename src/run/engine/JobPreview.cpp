/*
 * Previews a job by running rsync's dry run and sorting its itemized lines into copies and
 * deletions. runPreview starts the run, its callback has previewOfCheck build the preview, and an
 * empty result leads to a second run that asks for the version before the caller is told.
 * previewSummary and previewText then turn the finished preview into lines to show.
 */
#include "JobPreview.h"

#include "ItemizedLine.h"
#include "JobCheck.h"
#include "RsyncIdentity.h"
#include "run/words/RsyncWords.h"

#include <utility>

namespace quelvano {
namespace {

// Both words follow the number: 1 gives "1 item seria copiado", while 0 and 2 take the plural,
// "itens seriam copiados".
std::string itemCount(std::size_t count, const char* participle) {
    return std::to_string(count) + (count == 1 ? " item seria " : " itens seriam ") + participle +
           (count == 1 ? "" : "s");
}

} // namespace

JobPreview previewFromItemized(const std::string& itemized) {
    JobPreview preview;
    preview.kind = JobPreview::Kind::Ready;
    for (const std::string& line : outputLines(itemized)) {
        if (!isPendingItem(line))
            continue;
        (isDeletionItem(line) ? preview.deletions : preview.copies).push_back(itemName(line));
    }
    return preview;
}

JobPreview previewOfCheck(const CapturedRun& run) {
    if (!run.started)
        return {};
    // Items are read whatever the exit code, so a Failed preview still keeps those that were
    // listed.
    JobPreview preview = previewFromItemized(run.output);
    preview.exitCode = run.exitCode;
    preview.errorLines = outputLines(run.errors);
    if (run.exitCode != 0)
        preview.kind = JobPreview::Kind::Failed;
    return preview;
}

void runPreview(OutputRunner& checker, const std::string& rsyncPath, const std::vector<std::string>& options,
                const Job& job, PathStyle style, std::function<void(JobPreview)> onDone) {
    const std::string program = systemPath(rsyncPath, style);
    // The callbacks hold `checker` by reference, so it must outlive both runs; the strings are
    // held by value, as the caller's may be gone by then.
    checker.run(program, BuildCheckParameters(options, job.source, job.destination),
                [&checker, program, rsyncPath, onDone = std::move(onDone)](const CapturedRun& run) mutable {
                    JobPreview preview = previewOfCheck(run);
                    // A failure, or even one item, is told at once: the version is asked only when
                    // exit code 0 came with nothing listed, which a program other than rsync could
                    // also produce.
                    if (preview.kind != JobPreview::Kind::Ready || !preview.copies.empty() ||
                        !preview.deletions.empty()) {
                        onDone(std::move(preview));
                        return;
                    }
                    askVersion(checker, program,
                               [preview = std::move(preview), rsyncPath,
                                onDone = std::move(onDone)](const CapturedRun& version) mutable {
                                   // Only a proof changes the kind; an answer that proves nothing
                                   // leaves the preview Ready with 0 items.
                                   if (provedNotRsync(version)) {
                                       preview.kind = JobPreview::Kind::NotRsync;
                                       preview.rsyncPath = rsyncPath;
                                   }
                                   onDone(std::move(preview));
                               });
                });
}

std::string previewSummary(const JobPreview& preview) {
    switch (preview.kind) {
    case JobPreview::Kind::NotStarted:
        return "não foi possível simular: o rsync não pôde ser iniciado";
    case JobPreview::Kind::Failed:
        return "não foi possível simular: código " + std::to_string(preview.exitCode) + ", " +
               rsyncExitMeaning(preview.exitCode);
    case JobPreview::Kind::NotRsync:
        return "não foi possível simular: " + notRsyncReason(preview.rsyncPath);
    case JobPreview::Kind::Ready:
        break;
    }
    return itemCount(preview.copies.size(), "copiado") + " e " +
           itemCount(preview.deletions.size(), "apagado");
}

std::vector<std::string> previewText(const JobPreview& preview) {
    std::vector<std::string> lines{previewSummary(preview)};
    for (const std::string& item : preview.deletions)
        lines.push_back("apagar: " + item);
    for (const std::string& item : preview.copies)
        lines.push_back("copiar: " + item);
    for (const std::string& error : preview.errorLines)
        lines.push_back("rsync: " + error);
    return lines;
}

} // namespace quelvano
