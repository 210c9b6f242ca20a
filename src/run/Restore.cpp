/*
 * Prepares the copy of a job's files back into its source, first as a dry run that can be counted
 * and put into words, then as the terminal's command. restorePaths gives both the same folders and
 * restoreOptions the same choice of files, so the preview matches the restore as long as both get
 * the same replaceNewer. The preview's output goes through restorePreviewOf into
 * restorePreviewText.
 */
#include "Restore.h"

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
    // Stops at a single character so that "/" stays as it is and yields an empty name.
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    // Without any "/" rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
    return path.substr(path.rfind('/') + 1);
}

// Never copied back: what ties the destination to its drive, and the lixeira; without --delete nothing in
// the source is deleted; unless asked, a source file newer than its copy is kept (-u).
std::vector<std::string> restoreOptions(bool replaceNewer) {
    std::vector<std::string> options;
    if (!replaceNewer)
        options.emplace_back("-u");
    // The leading "/" anchors each pattern at the folder being copied from. A restore from a day
    // inside the lixeira therefore still works: the lixeira lies above that root and is not
    // matched.
    for (const std::string& kept :
         {std::string("/") + kDriveMarkerName, std::string("/") + kLixeiraFolderName + "/"}) {
        options.emplace_back("--exclude");
        options.push_back(kept);
    }
    return options;
}

} // namespace

RestorePaths restorePaths(const Job& job, const std::optional<std::string>& lixeiraDay) {
    std::string root = withSlash(job.destination);
    if (lixeiraDay)
        root += std::string(kLixeiraFolderName) + "/" + *lixeiraDay + "/";
    const bool contentsOnly = job.source.ends_with('/');
    // For source /dados/fotos, destination /mnt/copia and day 2026-12-16, the copy is read from
    // /mnt/copia/.quelvano-lixeira/2026-12-16/fotos/ and goes into /dados/fotos/. With source
    // /dados/fotos/ the final fotos/ is missing from the first path. Both paths end in "/" so that
    // rsync copies the contents and does not nest the folder in itself.
    return {contentsOnly ? root : root + lastName(job.source) + "/", withSlash(job.source)};
}

JobCommand BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                  bool replaceNewer, const RestorePaths& paths) {
    JobCommand command;
    command.title = "Restauração - Aguarde (Tarefa" + std::to_string(row) + ")";
    command.program = rsyncPath;
    command.options = {"-a" + verbosity};
    for (std::string& option : restoreOptions(replaceNewer))
        command.options.push_back(std::move(option));
    command.source = paths.from;
    command.destination = paths.into;
    return command;
}

std::vector<std::string> BuildRestorePreviewParameters(bool replaceNewer, const RestorePaths& paths) {
    std::vector<std::string> words{"-a", "-n", "-i"};
    for (std::string& option : restoreOptions(replaceNewer))
        words.push_back(std::move(option));
    words.push_back(paths.from);
    words.push_back(paths.into);
    return words;
}

RestorePreview restorePreviewOf(const CapturedRun& run) {
    RestorePreview preview;
    if (!run.started) {
        preview.failure = "rsync não pôde ser iniciado";
        return preview;
    }
    // A run that ended with an error may have listed only some of the items, so nothing is
    // counted.
    if (run.exitCode != 0) {
        preview.failure = "código " + std::to_string(run.exitCode) + ", " + rsyncExitMeaning(run.exitCode);
        return preview;
    }
    preview.ran = true;
    for (const std::string& line : outputLines(run.output)) {
        if (!isPendingItem(line) || isDeletionItem(line))
            continue;
        ++preview.restored;
        // In an itemized line the second character is the kind of entry and the third is "+" for a
        // new one: ">f+++++++++ a" is only restored, ">f.st...... b" also replaces a file. Folders
        // count as restored but not as replacing.
        if (line.size() > 2 && line[1] == 'f' && line[2] != '+')
            ++preview.replacing;
    }
    return preview;
}

std::string restorePreviewText(const RestorePreview& preview) {
    if (!preview.ran)
        return "não foi possível simular: " + preview.failure;
    // The singular is for exactly 1; zero takes the plural.
    return std::to_string(preview.restored) +
           (preview.restored == 1 ? " item seria restaurado, " : " itens seriam restaurados, ") +
           std::to_string(preview.replacing) +
           (preview.replacing == 1 ? " substituiria arquivos da origem"
                                   : " substituiriam arquivos da origem");
}

} // namespace quelvano
