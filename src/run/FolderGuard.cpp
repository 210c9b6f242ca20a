#include "FolderGuard.h"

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

std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders) {
    const FolderState source = folders.state(systemPath(job.source, style));
    if (source == FolderState::Missing)
        return "origem não encontrada";
    // Destinations are picked among existing folders: a missing one is a drive that is not there.
    if (folders.state(systemPath(job.destination, style)) == FolderState::Missing)
        return "destino não encontrado";
    // An empty source is most often a drive that is not mounted; --delete-before would empty the backup.
    if (source == FolderState::Empty &&
        folders.state(systemPath(folderWrittenInto(job.source, job.destination), style)) ==
            FolderState::HoldsEntries)
        return "origem vazia, destino preservado";
    return std::nullopt;
}

} // namespace quelvano
