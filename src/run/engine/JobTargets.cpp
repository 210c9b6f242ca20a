#include "JobTargets.h"

#include "model/JoinedText.h"
#include "run/disk/RemotePlace.h"

#include <algorithm>

namespace quelvano {
namespace {

// Windows, and so Cygwin's drives, name a folder in any letter case.
std::string comparable(std::string path, PathStyle style) {
    if (style == PathStyle::Cygwin)
        std::transform(path.begin(), path.end(), path.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

bool isInside(const std::string& inner, const std::string& outer) {
    const std::string prefix = outer.ends_with('/') ? outer : outer + '/';
    return inner.size() > prefix.size() && inner.starts_with(prefix);
}

bool isSameOrInside(const std::string& inner, const std::string& outer) {
    return inner == outer || isInside(inner, outer);
}

std::string withoutEndSlash(std::string path) {
    while (path.size() > 1 && (path.ends_with('/') || path.ends_with('\\')))
        path.pop_back();
    return path;
}

// The folders of one job as the disk has them: in the form this system compares, and as a person reads
// them in a message.
struct Folders {
    std::string source;
    std::string target;
    std::string shownSource;
    std::string shownTarget;
};

// A folder on another machine is compared by its address, as it is typed: this disk's links say nothing
// of it. Its form never equals a local folder's, so a remote folder and a local one never nest.
std::string comparableFolder(const std::string& path, PathStyle style) {
    if (const auto place = remotePlace(path))
        return comparableRemotePath(*place);
    return comparable(path, style);
}

Folders foldersOf(const Job& job, PathStyle style, FolderProbe& folders) {
    const std::string source =
        isRemotePath(job.source) ? job.source : folders.resolved(systemPath(job.source, style));
    const std::string target = jobTarget(job, style, folders);
    return {comparableFolder(source, style), comparableFolder(target, style), withoutEndSlash(source),
            withoutEndSlash(target)};
}

} // namespace

std::string jobTarget(const Job& job, PathStyle style, FolderProbe& folders) {
    const Job given = rsyncJob(job, style, folders);
    if (isRemotePath(given.destination))
        return folderWrittenInto(given.source, given.destination);
    return folders.resolved(systemPath(folderWrittenInto(given.source, given.destination), style));
}

std::optional<std::string> refusalOfOwnTarget(const Job& job, PathStyle style, FolderProbe& folders) {
    const Folders own = foldersOf(job, style, folders);
    // Each run would nest one more full copy of the source inside itself, until the disk fills.
    if (isSameOrInside(own.target, own.source))
        return "o destino fica dentro da origem; escolha um destino fora dela";
    if (isInside(own.source, own.target))
        return joinedText({"a origem fica dentro da pasta que a tarefa espelha (", own.shownTarget,
                           "), e a cópia a apagaria; escolha um destino fora da origem"});
    return std::nullopt;
}

std::optional<std::string> refusalBesideOthers(const JobTable& jobs, int row, const Job& job, PathStyle style,
                                               FolderProbe& folders) {
    const Folders own = foldersOf(job, style, folders);
    for (int other = 1; other < jobs.rowCount(); ++other) {
        if (other == row || !jobs.isJobRow(other) || jobs.job(other).isBlank() ||
            refusalOfRelativePaths(jobs.job(other), style))
            continue;
        const Folders theirs = foldersOf(jobs.job(other), style, folders);
        const std::string name = "Tarefa" + std::to_string(other);
        if (isInside(theirs.source, own.target))
            return joinedText({"a pasta de destino ", own.shownTarget, " contém a origem da ", name, " (",
                               theirs.shownSource, "), que a cópia apagaria; escolha outro destino"});
        // The earlier row keeps its folder: a job that ran alone for months is not stopped by a new one.
        if (other > row)
            continue;
        if (own.target == theirs.target)
            return joinedText({"a pasta de destino ", own.shownTarget, " é também a da ", name,
                               ", e uma cópia apagaria a outra; escolha outro destino para uma das duas"});
        // The earlier row has read its source by the time this one writes there: each run would replace
        // what the earlier row keeps a backup of. A chain runs the other way round.
        if (isSameOrInside(own.target, theirs.source))
            return joinedText({"a pasta de destino ", own.shownTarget, " fica na origem da ", name, " (",
                               theirs.shownSource,
                               "), e a cópia a substituiria; escolha outro destino (para encadear cópias, a "
                               "tarefa que grava numa pasta vem antes da que a copia)"});
        if (isInside(own.target, theirs.target) || isInside(theirs.target, own.target))
            return joinedText({"a pasta de destino ", own.shownTarget, " e a da ", name, " (",
                               theirs.shownTarget,
                               ") ficam uma dentro da outra; escolha destinos separados"});
    }
    return std::nullopt;
}

} // namespace quelvano
