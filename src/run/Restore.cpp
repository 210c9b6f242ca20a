#include "Restore.h"

#include "CygwinCommandLine.h"
#include "DestinationDrives.h"
#include "ItemizedLine.h"
#include "JobCheck.h"
#include "Lixeira.h"

namespace quelvano {
namespace {

std::string withSlash(std::string path) {
    if (!path.ends_with('/'))
        path += '/';
    return path;
}

// The last folder's name of a path in rsync's form.
std::string lastName(std::string path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

// Never copied back: what ties the destination to its drive, and the lixeira, unless it is the source.
std::string keptOptions() {
    return " --exclude " + quoteValue(std::string("/") + kDriveMarkerName) + " --exclude " +
           quoteValue(std::string("/") + kLixeiraFolderName + "/");
}

std::string restoreOptions(bool replaceNewer) {
    return std::string(replaceNewer ? "" : " -u") + keptOptions();
}

} // namespace

RestorePaths restorePaths(const Job& job, const std::optional<std::string>& lixeiraDay) {
    std::string root = withSlash(job.destination);
    if (lixeiraDay)
        root += std::string(kLixeiraFolderName) + "/" + *lixeiraDay + "/";
    const bool contentsOnly = job.source.ends_with('/');
    return {contentsOnly ? root : root + lastName(job.source) + "/", withSlash(job.source)};
}

std::string BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                   bool replaceNewer, const RestorePaths& paths) {
    const std::string program = canStandBare(rsyncPath) ? rsyncPath : quoteValue(rsyncPath);
    return " -t 'Restauração - Aguarde (Tarefa" + std::to_string(row) + ")' -e " + program + " -a" +
           verbosity + restoreOptions(replaceNewer) + " " + quoteValue(paths.from) + " " +
           quoteValue(paths.into) + " ";
}

std::string BuildRestorePreviewParameters(bool replaceNewer, const RestorePaths& paths) {
    return "-a -n -i" + restoreOptions(replaceNewer) + " " + quoteValue(paths.from) + " " +
           quoteValue(paths.into);
}

RestorePreview restorePreviewOf(const CapturedRun& run) {
    RestorePreview preview;
    if (!run.started) {
        preview.failure = "rsync não pôde ser iniciado";
        return preview;
    }
    if (run.exitCode != 0) {
        preview.failure = "código " + std::to_string(run.exitCode) + ", " + rsyncExitMeaning(run.exitCode);
        return preview;
    }
    preview.ran = true;
    for (const std::string& line : outputLines(run.output)) {
        if (!isPendingItem(line) || isDeletionItem(line))
            continue;
        ++preview.restored;
        if (line.size() > 2 && line[1] == 'f' && line[2] != '+')
            ++preview.replacing;
    }
    return preview;
}

std::string restorePreviewText(const RestorePreview& preview) {
    if (!preview.ran)
        return "não foi possível simular: " + preview.failure;
    return std::to_string(preview.restored) +
           (preview.restored == 1 ? " item seria restaurado, " : " itens seriam restaurados, ") +
           std::to_string(preview.replacing) +
           (preview.replacing == 1 ? " substituiria arquivos da origem"
                                   : " substituiriam arquivos da origem");
}

} // namespace quelvano
