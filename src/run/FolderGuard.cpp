#include "FolderGuard.h"

#include <algorithm>
#include <cctype>

namespace quelvano {

// A source without a trailing "/" is copied by name into the destination; with one (a drive root), its
// contents go straight into the destination.
std::string folderWrittenInto(const std::string& source, const std::string& destination) {
    if (source.ends_with('/'))
        return destination;
    const std::size_t slash = source.find_last_of('/');
    std::string folder = destination;
    if (!folder.ends_with('/'))
        folder += '/';
    return folder + (slash == std::string::npos ? source : source.substr(slash + 1));
}

namespace {

// Only a hand-edited file holds a relative path; rsync would read one against whatever folder it started
// in, and a word starting with "-" as an option.
bool isAbsolute(const std::string& rsyncPath, [[maybe_unused]] PathStyle style) {
    if (rsyncPath.starts_with('/'))
        return true;
#ifdef _WIN32
    // Windows' own form, "C:/Dados"; the window keeps Cygwin's, which the lines above take.
    return style == PathStyle::Native && rsyncPath.size() >= 3 &&
           std::isalpha(static_cast<unsigned char>(rsyncPath[0])) && rsyncPath[1] == ':' &&
           (rsyncPath[2] == '/' || rsyncPath[2] == '\\');
#else
    return false;
#endif
}

// Windows, and so Cygwin's drives, name a folder in any letter case.
std::string comparable(std::string path, PathStyle style) {
    if (style == PathStyle::Cygwin)
        std::transform(path.begin(), path.end(), path.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

bool isSameOrInside(const std::string& inner, const std::string& outer) {
    if (inner == outer)
        return true;
    const std::string prefix = outer.ends_with('/') ? outer : outer + '/';
    return inner.starts_with(prefix);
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
    if (!isAbsolute(job.source, style) || job.source.ends_with('/') ||
        !folders.isLink(systemPath(job.source, style)))
        return job;
    return {job.label, job.source + '/', folderWrittenInto(job.source, job.destination) + '/'};
}

std::optional<std::string> refusalOfRelativePaths(const Job& job, PathStyle style) {
    if (!isAbsolute(job.source, style))
        return "origem não é um caminho absoluto";
    if (!isAbsolute(job.destination, style))
        return "destino não é um caminho absoluto";
    return std::nullopt;
}

std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders) {
    if (auto refusal = refusalOfRelativePaths(job, style))
        return refusal;
    const std::string sourcePath = systemPath(job.source, style);
    const std::string destinationPath = systemPath(job.destination, style);
    const FolderState source = folders.state(sourcePath);
    if (source == FolderState::Missing)
        return "origem não encontrada";
    // Destinations are picked among existing folders: a missing one is a drive that is not there.
    if (folders.state(destinationPath) == FolderState::Missing)
        return "destino não encontrado";
    // Each run would nest one more full copy of the source inside itself, until the disk fills.
    if (isSameOrInside(comparable(folders.resolved(destinationPath), style),
                       comparable(folders.resolved(sourcePath), style)))
        return "o destino fica dentro da origem";
    // An empty source is most often a drive that is not mounted; --delete-before would empty the backup.
    if (source == FolderState::Empty &&
        folders.state(systemPath(folderWrittenInto(job.source, job.destination), style)) ==
            FolderState::HoldsEntries)
        return "origem vazia, destino preservado";
    return std::nullopt;
}

} // namespace quelvano
