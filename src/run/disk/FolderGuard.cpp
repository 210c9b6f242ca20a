#include "FolderGuard.h"

#include "RemotePlace.h"
#include "SystemPaths.h"
#include "run/engine/JobTargets.h"

namespace quelvano {

// A source without a trailing "/" is copied by name into the destination; with one (a drive root), its
// contents go straight into the destination. A remote source is named by its path on the other machine,
// and one that names no folder there (the home folder, a daemon's whole module) is copied by its contents.
std::string folderWrittenInto(const std::string& source, const std::string& destination) {
    const auto place = remotePlace(source);
    const std::string path = place ? place->path : source;
    if (path.ends_with('/') || (place && path.empty()))
        return destination;
    const std::size_t slash = path.find_last_of('/');
    std::string folder = destination;
    if (!folder.ends_with('/'))
        folder += '/';
    return folder + (slash == std::string::npos ? path : path.substr(slash + 1));
}

namespace {

// Only a hand-edited file holds a relative path; rsync would read one against whatever folder it started
// in, and a word starting with "-" as an option.
bool isAbsolute(const std::string& rsyncPath, PathStyle style) {
    // Windows' own form, "C:/Dados"; the window keeps Cygwin's, which the first test takes.
    return rsyncPath.starts_with('/') || (style == PathStyle::Native && startsWithDrive(rsyncPath));
}

} // namespace

std::optional<std::string> refusalOfStoredValues(const Job& job, const std::vector<std::string>& patterns,
                                                 const std::string& rsyncPath,
                                                 const std::string& terminalPath) {
    if (!fitsSettingsFile(job.source))
        return "a origem " + tooLongForSettingsFile(job.source);
    if (!fitsSettingsFile(job.destination))
        return "o destino " + tooLongForSettingsFile(job.destination);
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (!fitsSettingsFile(patterns[i]))
            return "a expressão de exclusão " + std::to_string(i + 1) + " " +
                   tooLongForSettingsFile(patterns[i]);
    if (!fitsSettingsFile(rsyncPath))
        return "o caminho do rsync " + tooLongForSettingsFile(rsyncPath);
    if (!fitsSettingsFile(terminalPath))
        return "o caminho do terminal " + tooLongForSettingsFile(terminalPath);
    return std::nullopt;
}

Job rsyncJob(const Job& job, PathStyle style, FolderProbe& folders) {
    if (isRemotePath(job.source) || !isAbsolute(job.source, style) || job.source.ends_with('/') ||
        !folders.isLink(systemPath(job.source, style)))
        return job;
    Job given = job;
    given.source = job.source + '/';
    given.destination = folderWrittenInto(job.source, job.destination) + '/';
    return given;
}

// A remote folder is as the other machine reads it: "maquina:pasta" is in the user's home there, never
// in whatever folder this program runs in.
std::optional<std::string> refusalOfRelativePaths(const Job& job, PathStyle style) {
    if (!isRemotePath(job.source) && !isAbsolute(job.source, style))
        return "origem não é um caminho absoluto";
    if (!isRemotePath(job.destination) && !isAbsolute(job.destination, style))
        return "destino não é um caminho absoluto";
    return refusalOfRemotePlaces(job);
}

// A remote folder is not looked at here: the look before the job reaches it through rsync, and tells
// what it finds.
std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders) {
    if (auto refusal = refusalOfRelativePaths(job, style))
        return refusal;
    const bool remoteSource = isRemotePath(job.source);
    const FolderState source =
        remoteSource ? FolderState::HoldsEntries : folders.state(systemPath(job.source, style));
    if (source == FolderState::Missing)
        return "origem não encontrada";
    // Destinations are picked among existing folders: a missing one is a drive that is not there. The
    // folder of a linked source's name inside it is rsync's to make.
    if (!isRemotePath(job.destination) &&
        folders.state(systemPath(job.destination, style)) == FolderState::Missing)
        return "destino não encontrado";
    if (auto refusal = refusalOfOwnTarget(job, style, folders))
        return refusal;
    // An empty source is most often a drive that is not mounted; --delete-before would empty the backup.
    // Over there the look before the job asks before most of a backup is deleted.
    const Job given = rsyncJob(job, style, folders);
    if (source == FolderState::Empty && !isRemotePath(given.destination) &&
        folders.state(systemPath(folderWrittenInto(given.source, given.destination), style)) ==
            FolderState::HoldsEntries)
        return "origem vazia, destino preservado";
    return std::nullopt;
}

} // namespace quelvano
