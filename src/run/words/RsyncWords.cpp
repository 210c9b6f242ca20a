#include "RsyncWords.h"

#include "model/JobTable.h"
#include "run/disk/RemotePlace.h"
#include "run/engine/RsyncLog.h"
#include "run/restore/Lixeira.h"
#include "run/restore/Restore.h"
#include "run/seams/DestinationDrives.h"

#include <algorithm>
#include <string_view>

namespace quelvano {
namespace {

// A connection that cannot be made within this many seconds is told as one that failed.
constexpr int kConnectSeconds = 30;
// ssh asks a silent server this often, and gives up after this many unanswered asks: a link that died
// mid-copy ends the job within two minutes instead of holding it for hours.
constexpr int kAliveSeconds = 30;
constexpr int kAliveAsks = 4;
// rsync's own limit for a transfer that moves no data at all.
constexpr int kIdleSeconds = 600;

void append(std::vector<std::string>& words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
}

// The words after a job's exclusions: what the run adds now.
std::vector<std::string> addedJobOptions(const Job& job, const JobAdditions& added) {
    std::vector<std::string> options = filesystemOptions(added.family);
    append(options, excludeOptionsFor(added.misfits, job.source));
    // A source ending in "/" mirrors its contents straight into the destination folder, where the drive's
    // marker and the lixeira live: the source's own (a backup drive copied whole) would replace them, and
    // --delete-before would remove them. Left out on both sides, they are neither sent nor deleted.
    // The rules name no folder (no "/" after them): a source's link named as the lixeira would otherwise be
    // copied in its place, and rsync would keep the job's files through it, wherever it points.
    if (job.source.ends_with('/'))
        append(options, {"--filter", std::string("- /") + kDriveMarkerName, "--filter",
                         std::string("- /") + kLixeiraFolderName});
    if (added.lixeiraRun)
        append(options, lixeiraOptions(*added.lixeiraRun));
    append(options, remoteOptions(job));
    return options;
}

// What a restore never touches: what ties the destination to its drive, and the lixeira.
std::vector<std::string> restoreKeptOptions() {
    return {"--exclude", std::string("/") + kDriveMarkerName, "--exclude",
            std::string("/") + kLixeiraFolderName + "/"};
}

// Every restore's words but the paths. Without --delete nothing in the source is deleted. The items the
// comparison found are left out, and -u keeps a source file that became newer since. An existing item
// keeps its mode (--no-perms: a new one gets the copy's less the umask) and a folder its time (-O): the
// copy's top folder, or a drive's that keeps no modes, would otherwise change the source's where nothing
// is restored.
std::vector<std::string> restoreOptions(FilesystemFamily family, const std::vector<std::string>& leftOut,
                                        const RestorePaths& paths) {
    std::vector<std::string> options{"-u", "-O"};
    const std::vector<std::string> drive = filesystemOptions(family);
    if (std::find(drive.begin(), drive.end(), "--no-perms") == drive.end())
        options.emplace_back("--no-perms");
    append(options, drive);
    append(options, restoreKeptOptions());
    append(options, excludeOptionsFor(leftOut, paths.into));
    return options;
}

// The last name of a path in rsync's form.
std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// In an rsync pattern with a wildcard, a backslash makes the next character literal; so every name holding
// one of them is written with each of them escaped.
std::string literalPattern(const std::string& text) {
    if (text.find_first_of("*?[") == std::string::npos)
        return text;
    std::string pattern;
    for (const char c : text) {
        if (std::string_view("*?[\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

// --- A job ---

std::string verbosityLetter(bool silent) {
    return silent ? "" : "v";
}

std::vector<std::string> BuildExcludeOptions(const std::vector<std::string>& patterns) {
    std::vector<std::string> options;
    for (const std::string& pattern : patterns) {
        options.emplace_back("--exclude");
        options.push_back(pattern);
    }
    return options;
}

std::vector<std::string> jobOptions(const std::vector<std::string>& excludeOptions, const Job& job,
                                    const JobAdditions& added) {
    std::vector<std::string> options = excludeOptions;
    append(options, addedJobOptions(job, added));
    return options;
}

JobCommand BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                              const std::vector<std::string>& excludeOptions, const std::string& source,
                              const std::string& destination) {
    JobCommand command;
    command.title = "Sincronismo Iniciado - Aguarde (Tarefa" + std::to_string(row) + ")";
    command.program = rsyncPath;
    command.options = {"--delete-before", "-a" + verbosity};
    append(command.options, excludeOptions);
    command.source = source;
    command.destination = destination;
    return command;
}

std::vector<std::string> BuildLookParameters(const std::vector<std::string>& excludeOptions,
                                             const std::string& source, const std::string& destination) {
    std::vector<std::string> words{"--delete-before", "-a", "-n", "-ii"};
    append(words, excludeOptions);
    words.push_back(source);
    words.push_back(destination);
    return words;
}

std::vector<std::string> BuildCheckParameters(const std::vector<std::string>& excludeOptions,
                                              const std::string& source, const std::string& destination) {
    std::vector<std::string> words{"--delete-before", "-a", "-n", "-i"};
    append(words, excludeOptions);
    words.push_back(source);
    words.push_back(destination);
    return words;
}

std::vector<std::string> rsyncLogWords(const std::string& path) {
    return {"--log-file=" + path, "-M--log-file=" + path, "-M--log-file-format=%i %l %n%L"};
}

// --- A restore ---

std::vector<std::string> BuildRestoreLookParameters(FilesystemFamily family, const RestorePaths& paths) {
    std::vector<std::string> words{"-a", "-n", "--existing", "-u", "--force", "--out-format=%i %n"};
    // The family's time window: on FAT, -u must not call a file newer for an odd second the drive dropped.
    append(words, filesystemOptions(family));
    append(words, restoreKeptOptions());
    words.push_back(paths.into);
    words.push_back(paths.from);
    return words;
}

std::vector<std::string> BuildRestorePreviewParameters(FilesystemFamily family,
                                                       const std::vector<std::string>& leftOut,
                                                       const RestorePaths& paths) {
    std::vector<std::string> words{"-a", "-n", "-i"};
    append(words, restoreOptions(family, leftOut, paths));
    words.push_back(paths.from);
    words.push_back(paths.into);
    return words;
}

JobCommand BuildRestoreParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                                  FilesystemFamily family, const std::vector<std::string>& leftOut,
                                  const RestorePaths& paths) {
    JobCommand command;
    command.title = "Restauração - Aguarde (Tarefa" + std::to_string(row) + ")";
    command.program = rsyncPath;
    command.options = {"-a" + verbosity};
    append(command.options, restoreOptions(family, leftOut, paths));
    command.source = paths.from;
    command.destination = paths.into;
    return command;
}

// --- The pieces ---

std::vector<std::string> filesystemOptions(FilesystemFamily family) {
    // These filesystems hold no owner, group or POSIX permissions: asking rsync to keep them fails or,
    // through Cygwin, turns them into access lists other Windows accounts cannot open.
    const std::vector<std::string> noOwnership{"--no-perms", "--no-owner", "--no-group"};
    switch (family) {
    case FilesystemFamily::Posix:
        return {};
    case FilesystemFamily::Fat: {
        // FAT keeps times to two seconds: without the window a file with an odd second is sent every run.
        std::vector<std::string> words{"--modify-window=1"};
        append(words, noOwnership);
        return words;
    }
    case FilesystemFamily::Exfat:
    case FilesystemFamily::Ntfs:
        return noOwnership;
    }
    return {};
}

std::vector<std::string> excludeOptionsFor(const std::vector<std::string>& paths, const std::string& source) {
    // Without a trailing "/" the source folder itself is the first name below the transfer's root.
    std::string root = "/";
    if (!source.ends_with('/'))
        root += nameOf(source) + "/";
    std::vector<std::string> options;
    for (const std::string& path : paths) {
        options.emplace_back("--exclude");
        options.push_back(literalPattern(root + path));
    }
    return options;
}

std::vector<std::string> lixeiraOptions(const std::string& runName) {
    const std::string lixeira = kLixeiraFolderName;
    // The rule names no folder (no "/" after it), so that it holds a link or file of that name as well.
    return {"--backup", "--backup-dir=" + lixeira + "/" + runName, "--filter", "P /" + lixeira};
}

// --- Another machine ---

std::string sshCommand(int port) {
    std::string command = "ssh -o BatchMode=yes -o ConnectTimeout=" + std::to_string(kConnectSeconds) +
                          " -o ServerAliveInterval=" + std::to_string(kAliveSeconds) +
                          " -o ServerAliveCountMax=" + std::to_string(kAliveAsks) +
                          " -o StrictHostKeyChecking=accept-new";
    if (port != 0)
        command += " -p " + std::to_string(port);
    return command;
}

std::vector<std::string> remoteOptions(const Job& job) {
    const auto source = remotePlace(job.source);
    const auto destination = remotePlace(job.destination);
    if (!source && !destination)
        return {};
    const RemotePlace& place = source ? *source : *destination;
    std::vector<std::string> options;
    if (place.kind == RemotePlace::Kind::Ssh)
        options = {"-e", sshCommand(job.sshPort)};
    // The partial folder sits beside each file it holds a piece of, at any depth, so its rule names no
    // root. Left out on both sides, it is neither sent nor deleted by --delete-before; perishable ("p"),
    // it does not keep a folder the mirror removes. Naming no folder (no "/" after it), it holds a link or
    // file of that name as well.
    const std::string partial = kPartialFolderName;
    options.insert(options.end(), {"--timeout=" + std::to_string(kIdleSeconds), "--partial-dir=" + partial,
                                   "--filter", "-p " + partial});
    return options;
}

std::vector<std::string> jobLogWords(const Job& job, const std::string& path) {
    if (isRemoteJob(job))
        return {"--log-file=" + path, "--log-file-format=%i %l %n%L"};
    return rsyncLogWords(path);
}

} // namespace quelvano
