/*
 * Works out the two folders of a restore and reads what rsync's dry runs print about them. The
 * look comes first and yields the paths to leave alone; the preview then counts what would be
 * written, and takes the number of kept items from its caller. Both results start with `ran`
 * false, so their empty lists and zero counts mean something only once `ran` is true.
 */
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

std::string failureOf(const CapturedRun& run) {
    // The exit code is looked at only for a process that started.
    if (!run.started)
        return "rsync não pôde ser iniciado";
    return "código " + std::to_string(run.exitCode) + ", " + rsyncExitMeaning(run.exitCode);
}

} // namespace

RestorePaths restorePaths(const Job& job, const std::optional<std::string>& lixeiraDay) {
    std::string root = withSlash(job.destination);
    if (lixeiraDay)
        root += std::string(kLixeiraFolderName) + "/" + *lixeiraDay + "/";
    // With destination "/bk", source "/data/docs" is read from "/bk/docs/" and source
    // "/data/docs/" from "/bk/"; both go into "/data/docs/". The slash at the end of each path
    // makes rsync copy the folder's contents rather than the folder itself.
    const bool contentsOnly = job.source.ends_with('/');
    return {contentsOnly ? root : root + lastName(job.source) + "/", withSlash(job.source)};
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
        // Folders are listed with a slash at the end, which the loop below strips to give the form
        // RestoreLook promises.
        std::string name = unescapedName(itemName(line));
        while (name.size() > 1 && name.ends_with('/'))
            name.pop_back();
        // The source's own root says nothing of a single item, and leaving it out would leave out
        // the whole restore.
        if (name.empty() || name == "." || name == "/")
            continue;
        // Copied before the move below empties `name`; what is kept is thus also in leftOut.
        if (sent)
            look.kept.push_back(name);
        look.leftOut.push_back(std::move(name));
    }
    return look;
}

RestorePreview restorePreviewOf(const CapturedRun& run, int kept) {
    RestorePreview preview;
    preview.kept = kept;
    // Stricter than the look: 24 counts as a failure here too.
    if (!run.started || run.exitCode != 0) {
        preview.failure = failureOf(run);
        return preview;
    }
    preview.ran = true;
    for (const std::string& line : outputLines(run.output)) {
        if (!isPendingItem(line) || isDeletionItem(line))
            continue;
        ++preview.restored;
        // rsync marks a new item with plus signs after its type: ">f+++++++++" creates a file,
        // while ">f.st......" changes one already there. Folders and links count as restored but
        // not as replacing.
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
