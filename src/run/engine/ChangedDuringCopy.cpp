/*
 * Finds files whose source was written while rsync copied them, and words the result for the log
 * and the history. Each name rsync says it wrote is looked up on both sides through the
 * FolderProbe, and a size or time that differs beyond the tolerance marks it as changed. The check
 * makes sense only after the job has ended, with the tolerance timeTolerance reads from the same
 * rsync words.
 */
#include "ChangedDuringCopy.h"

#include "JobCheck.h"
#include "run/disk/RemotePlace.h"

namespace quelvano {
namespace {

constexpr int kFatTimeSeconds = 2;
constexpr std::size_t kNamesShown = 3;

std::string asFolder(std::string path) {
    if (!path.ends_with('/'))
        path += '/';
    return path;
}

std::int64_t secondsApart(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

// A pattern is the word after its option, and may read like any option itself.
int timeTolerance(const std::vector<std::string>& rsyncWords) {
    // The word after --exclude or --filter is skipped, so a pattern that reads "--modify-window=1"
    // does not count. The value after the "=" is not read: the answer is 2 or 0.
    for (std::size_t i = 0; i < rsyncWords.size(); ++i) {
        if (rsyncWords[i] == "--exclude" || rsyncWords[i] == "--filter")
            ++i;
        else if (rsyncWords[i].starts_with("--modify-window="))
            return kFatTimeSeconds;
    }
    return 0;
}

std::vector<std::string> filesChangedDuringCopy(FolderProbe& folders, const Job& job, PathStyle style,
                                                const std::vector<std::string>& written,
                                                int toleranceSeconds) {
    // One side is on another machine, whose files cannot be looked at from here.
    if (isRemoteJob(job))
        return {};
    const std::string target = asFolder(systemPath(job.destination, style));
    const std::string source = asFolder(systemPath(job.source, style));
    // Without a trailing "/" rsync copies the source folder itself, and its names start with that folder's.
    const bool namesStartWithTheSource = !job.source.ends_with('/');
    std::vector<std::string> changed;
    for (const std::string& name : written) {
        std::string inSource = name;
        // With source "/home/ana/fotos" rsync prints "fotos/a.jpg", and dropping the first name
        // gives "a.jpg", the path inside the source. A name with no "/" has nothing left after
        // that and is skipped.
        if (namesStartWithTheSource) {
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            inSource = name.substr(slash + 1);
        }
        const auto copy = folders.fileFacts(target + name);
        const auto original = folders.fileFacts(source + inSource);
        if (!copy || !original)
            continue;
        // Times exactly at the tolerance still match: with 2, a gap of 2 seconds passes and 3 does
        // not.
        if (copy->size != original->size ||
            secondsApart(copy->modified, original->modified) > toleranceSeconds)
            changed.push_back(std::move(inSource));
    }
    return changed;
}

// With five names the line shows the first three and then "…", while the count still says 5.
std::string changedDuringCopyLine(int row, const std::vector<std::string>& names) {
    const bool one = names.size() == 1;
    std::string line = " - Tarefa" + std::to_string(row) + " com problema: " + groupedCount(names.size()) +
                       (one ? " arquivo mudou durante a cópia: " : " arquivos mudaram durante a cópia: ");
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i)
        line += (i > 0 ? ", " : "") + names[i];
    if (names.size() > kNamesShown)
        line += ", …";
    return line + (one ? "; será copiado de novo na próxima execução"
                       : "; serão copiados de novo na próxima execução");
}

std::vector<std::string> changedDuringCopyDetails(const std::vector<std::string>& names) {
    std::vector<std::string> details;
    details.reserve(names.size());
    for (const std::string& name : names)
        details.push_back("    mudou durante a cópia: " + name);
    return details;
}

} // namespace quelvano
