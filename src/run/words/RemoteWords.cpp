#include "RemoteWords.h"

#include "run/disk/RemotePlace.h"
#include "run/engine/RsyncLog.h"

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

} // namespace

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
