#include "Restore.h"

#include "Lixeira.h"
#include "run/disk/NameFit.h"
#include "run/engine/ItemizedLine.h"
#include "run/engine/JobCheck.h"
#include "run/seams/DestinationDrives.h"

#include <algorithm>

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

// Every restore's words but the paths. Never copied back: what ties the destination to its drive, and the
// lixeira; without --delete nothing in the source is deleted. The items the look found are left out, and -u
// keeps a source file that became newer since. An existing item keeps its mode (--no-perms: a new one gets
// the copy's less the umask) and a folder its time (-O): the copy's top folder, or a drive's that keeps no
// modes, would otherwise change the source's where nothing is restored.
std::vector<std::string> restoreOptions(FilesystemFamily family, const std::vector<std::string>& leftOut,
                                        const RestorePaths& paths) {
    std::vector<std::string> options{"-u", "-O"};
    const std::vector<std::string> drive = filesystemOptions(family);
    if (std::find(drive.begin(), drive.end(), "--no-perms") == drive.end())
        options.emplace_back("--no-perms");
    options.insert(options.end(), drive.begin(), drive.end());
    for (const std::string& kept :
         {std::string("/") + kDriveMarkerName, std::string("/") + kLixeiraFolderName + "/"}) {
        options.emplace_back("--exclude");
        options.push_back(kept);
    }
    for (std::string& word : excludeOptionsFor(leftOut, paths.into))
        options.push_back(std::move(word));
    return options;
}

std::string failureOf(const CapturedRun& run) {
    if (!run.started)
        return "rsync não pôde ser iniciado";
    return "código " + std::to_string(run.exitCode) + ", " + rsyncExitMeaning(run.exitCode);
}

} // namespace

RestorePaths restorePaths(const Job& job, const std::optional<std::string>& lixeiraDay) {
    std::string root = withSlash(job.destination);
    if (lixeiraDay)
        root += std::string(kLixeiraFolderName) + "/" + *lixeiraDay + "/";
    const bool contentsOnly = job.source.ends_with('/');
    return {contentsOnly ? root : root + lastName(job.source) + "/", withSlash(job.source)};
}

std::vector<std::string> BuildRestoreLookParameters(FilesystemFamily family, const RestorePaths& paths) {
    std::vector<std::string> words{"-a", "-n", "--existing", "-u", "--force", "--out-format=%i %n"};
    // The family's time window: on FAT, -u must not call a file newer for an odd second the drive dropped.
    for (std::string& word : filesystemOptions(family))
        words.push_back(std::move(word));
    for (const std::string& kept :
         {std::string("/") + kDriveMarkerName, std::string("/") + kLixeiraFolderName + "/"}) {
        words.emplace_back("--exclude");
        words.push_back(kept);
    }
    words.push_back(paths.into);
    words.push_back(paths.from);
    return words;
}

RestoreLook restoreLookOf(const CapturedRun& run) {
    RestoreLook look;
    // 24: items that vanished from the source meanwhile are not there to keep.
    if (!run.started || (run.exitCode != 0 && run.exitCode != 24)) {
        look.failure = failureOf(run);
        return look;
    }
    look.ran = true;
    for (const std::string& line : outputLines(run.output)) {
        if (isDeletionItem(line))
            continue;
        const bool sent = isPendingItem(line);
        // A link the same as the copy's but for its time is left out too, so that its time stays.
        const bool linkTime = !sent && line.size() > 11 && line.starts_with(".L") && line[11] == ' ';
        if (!sent && !linkTime)
            continue;
        std::string name = unescapedName(itemName(line));
        while (name.size() > 1 && name.ends_with('/'))
            name.pop_back();
        if (name.empty() || name == "." || name == "/")
            continue;
        if (sent)
            look.kept.push_back(name);
        look.leftOut.push_back(std::move(name));
    }
    return look;
}

JobCommand BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                  FilesystemFamily family, const std::vector<std::string>& leftOut,
                                  const RestorePaths& paths) {
    JobCommand command;
    command.title = "Restauração - Aguarde (Tarefa" + std::to_string(row) + ")";
    command.program = rsyncPath;
    command.options = {"-a" + verbosity};
    for (std::string& option : restoreOptions(family, leftOut, paths))
        command.options.push_back(std::move(option));
    command.source = paths.from;
    command.destination = paths.into;
    return command;
}

std::vector<std::string> BuildRestorePreviewParameters(FilesystemFamily family,
                                                       const std::vector<std::string>& leftOut,
                                                       const RestorePaths& paths) {
    std::vector<std::string> words{"-a", "-n", "-i"};
    for (std::string& option : restoreOptions(family, leftOut, paths))
        words.push_back(std::move(option));
    words.push_back(paths.from);
    words.push_back(paths.into);
    return words;
}

RestorePreview restorePreviewOf(const CapturedRun& run, int kept) {
    RestorePreview preview;
    preview.kept = kept;
    if (!run.started || run.exitCode != 0) {
        preview.failure = failureOf(run);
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
                                   : " substituiriam arquivos da origem") +
           (preview.kept == 0   ? ""
            : preview.kept == 1 ? ", 1 item da origem é mais novo ou de outro tipo e fica como está"
                                : ", " + std::to_string(preview.kept) +
                                      " itens da origem são mais novos ou de outro tipo e ficam como estão");
}

} // namespace quelvano
