/*
 * Turns rsync's exit code and the messages written around it into a RemoteFailure, and that into a
 * Portuguese line naming the other machine. remoteFailureOf does the sorting from code and lines
 * alone; remoteOf then finds the job's remote side, describe words the failure and withCode adds
 * the number. remoteLookTold applies this to the trial run that precedes a remote job,
 * remoteCopyCut to the outcome of the copy itself. Nothing is kept between calls, so each result
 * depends on the arguments alone.
 */
#include "RemoteFailure.h"

#include "ItemizedLine.h"
#include "run/disk/RemotePlace.h"

#include <array>
#include <string_view>
#include <utility>

namespace quelvano {
namespace {

// What ssh, the other machine's shell and rsync write for each failure, the most telling first: a
// changed host key is also a failed verification. Every failure ends in a closed connection, so that is
// read last, after rsync's own codes.
constexpr std::array<std::pair<std::string_view, RemoteFailure>, 27> kTexts{{
    {"REMOTE HOST IDENTIFICATION HAS CHANGED", RemoteFailure::HostKeyChanged},
    {"Host key verification failed", RemoteFailure::HostKeyChanged},
    {"Permission denied (publickey", RemoteFailure::KeyRefused},
    {"Too many authentication failures", RemoteFailure::KeyRefused},
    {"Could not resolve hostname", RemoteFailure::HostNotFound},
    {"getaddrinfo:", RemoteFailure::HostNotFound},
    {"Name or service not known", RemoteFailure::HostNotFound},
    {"Temporary failure in name resolution", RemoteFailure::HostNotFound},
    {"Connection refused", RemoteFailure::ConnectionRefused},
    {"timed out", RemoteFailure::TimedOut},
    {"io timeout after", RemoteFailure::TimedOut},
    {"not responding", RemoteFailure::TimedOut},
    {"No route to host", RemoteFailure::TimedOut},
    {"Network is unreachable", RemoteFailure::TimedOut},
    {"command not found", RemoteFailure::RsyncMissing},
    {"rsync: not found", RemoteFailure::RsyncMissing},
    {"protocol version mismatch", RemoteFailure::ProtocolMismatch},
    {"@ERROR: Unknown module", RemoteFailure::ModuleMissing},
    {"module is read only", RemoteFailure::ModuleReadOnly},
    {"@ERROR: auth failed", RemoteFailure::PasswordRefused},
    {"connection unexpectedly closed", RemoteFailure::ConnectionCut},
    {"Broken pipe", RemoteFailure::ConnectionCut},
    {"Connection reset by peer", RemoteFailure::ConnectionCut},
    {"Connection closed by", RemoteFailure::ConnectionCut},
    {"Connection to ", RemoteFailure::ConnectionCut},
    {"client_loop: send disconnect", RemoteFailure::ConnectionCut},
    {"error in socket IO", RemoteFailure::ConnectionCut},
}};

// rsync's codes that tell more than the closed connection every failure ends in.
std::optional<RemoteFailure> failureOfCode(int exitCode) {
    // 30 and 35 are both rsync timeouts, while 127 is the shell's own code for a command it could
    // not find. Other codes give nothing here, so the caller goes on to the texts of a cut
    // connection.
    switch (exitCode) {
    case 2:
        return RemoteFailure::ProtocolMismatch;
    case 30:
    case 35:
        return RemoteFailure::TimedOut;
    case 127:
        return RemoteFailure::RsyncMissing;
    default:
        return std::nullopt;
    }
}

// The codes of a connection that failed, with nothing else said.
bool isConnectionCode(int exitCode) {
    // 255 is ssh's own failure code; 5, 10 and 12 are rsync's for a failed start of the protocol,
    // a socket error and a broken data stream. None of them tells the cause, so they are consulted
    // last.
    return exitCode == 5 || exitCode == 10 || exitCode == 12 || exitCode == 255;
}

bool contains(std::string_view line, std::string_view part) {
    return line.find(part) != std::string_view::npos;
}

// The folder itself, not a file in it: the side that writes could not make it, enter it or find it.
bool isFolderLine(std::string_view line) {
    return contains(line, "mkdir \"") || contains(line, "change_dir") || contains(line, "link_stat \"") ||
           contains(line, "mkstemp \"") || contains(line, "recv_generator");
}

// Only the side that writes: a source file this machine cannot read is a job's ordinary failure.
bool isWritingSide(std::string_view line) {
    return contains(line, "[Receiver]") || contains(line, "[receiver]") || contains(line, "[generator]");
}

// A missing folder counts whichever side reports it, but a refused write counts only with the
// writing side's tag. So a change_dir line ending in "(13)" and tagged [sender] gives nothing, and
// the same line tagged [Receiver] gives FolderNotWritable.
std::optional<RemoteFailure> folderFailure(std::string_view line) {
    if (!isFolderLine(line))
        return std::nullopt;
    if (line.ends_with("No such file or directory (2)"))
        return RemoteFailure::FolderMissing;
    // 13 is the system's "permission denied" and 30 its "read-only file system"; both are told to
    // the user as one failure.
    if (isWritingSide(line) && (line.ends_with("(13)") || line.ends_with("(30)")))
        return RemoteFailure::FolderNotWritable;
    return std::nullopt;
}

// An item is eleven flag characters, a blank and the rest, as in ">f+++++++++ 5 a.txt", where
// index 11 is the blank. The size test comes first because it makes line[11] and line[0] valid to
// read.
bool isItemLine(const std::string& line) {
    return isDeletionItem(line) || (line.size() > 11 && line[11] == ' ' &&
                                    std::string_view("<>ch.").find(line[0]) != std::string_view::npos);
}

// The remote side of a job with the port for ssh, which comes from the job; a daemon's port is
// held in the place itself.
struct Remote {
    RemotePlace place;
    int sshPort = 0;
};

// The destination is tried before the source, so it is the side named should both be remote. Empty
// when neither path is a remote place, which callers must check before using the result.
std::optional<Remote> remoteOf(const Job& job) {
    if (auto place = remotePlace(job.destination))
        return Remote{*place, job.sshPort};
    if (auto place = remotePlace(job.source))
        return Remote{*place, job.sshPort};
    return std::nullopt;
}

std::string machine(const RemotePlace& place) {
    return place.user.empty() ? place.host : place.user + "@" + place.host;
}

// The folder as shown to the user. A daemon's module "backup" with an empty path first becomes
// "backup/", and the closing step trims it to "backup". An empty path over ssh means the login's
// home folder, hence "~".
std::string folderOn(const RemotePlace& place) {
    std::string folder =
        place.kind == RemotePlace::Kind::Daemon ? place.module + "/" + place.path : place.path;
    if (folder.empty())
        folder = place.kind == RemotePlace::Kind::Daemon ? place.module : "~";
    // The size test keeps the root folder "/" from being trimmed to an empty name.
    if (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    return folder;
}

// A port of 0 means none was set, and the message then leaves the port out instead of guessing a
// default.
std::string portText(const Remote& remote) {
    if (remote.place.kind == RemotePlace::Kind::Daemon)
        return remote.place.port > 0 ? " na porta " + std::to_string(remote.place.port) : "";
    return remote.sshPort > 0 ? " na porta " + std::to_string(remote.sshPort) : "";
}

// ssh's own command that removes the old key, as it wrote it, or the plainest one.
std::string keyCheck(const std::vector<std::string>& lines, const RemotePlace& place) {
    // The first fingerprint found is kept, while a later ssh-keygen command replaces an earlier
    // one. Without either, the message still stands: the fingerprint's brackets are left out and
    // the removal command is built from the host.
    std::string fingerprint;
    std::string removal = "ssh-keygen -R " + place.host;
    for (const std::string& line : lines) {
        const std::size_t sha = line.find("SHA256:");
        if (sha != std::string::npos && fingerprint.empty()) {
            fingerprint = line.substr(sha);
            // ssh ends the fingerprint's sentence with a full stop, which is not part of the key:
            // "SHA256:abc." becomes "SHA256:abc".
            while (!fingerprint.empty() && (fingerprint.back() == '.' || fingerprint.back() == ' '))
                fingerprint.pop_back();
        }
        const std::size_t keygen = line.find("ssh-keygen ");
        if (keygen != std::string::npos)
            removal = line.substr(keygen);
    }
    return "; confira com quem cuida dela se a chave nova" +
           (fingerprint.empty() ? std::string() : " (" + fingerprint + ")") +
           " é mesmo a dela, e só então remova a antiga com " + removal;
}

// Words a failure without its exit code, so that callers can add to the sentence before withCode
// closes it. `lines` is read only for HostKeyChanged; for the other failures an empty list will
// do.
std::string describe(RemoteFailure failure, const Remote& remote, const std::vector<std::string>& lines) {
    const RemotePlace& place = remote.place;
    const bool daemon = place.kind == RemotePlace::Kind::Daemon;
    const std::string server = daemon ? "o servidor rsync " + place.host : "a máquina " + machine(place);
    switch (failure) {
    case RemoteFailure::HostNotFound:
        return "a máquina " + place.host + " não foi encontrada: o nome não existe ou a rede não o conhece";
    case RemoteFailure::ConnectionRefused:
        return "a máquina " + place.host + " recusou a conexão" + portText(remote) + ": o servidor " +
               (daemon ? "rsync" : "ssh") + " não está ligado, ou escuta em outra porta";
    case RemoteFailure::TimedOut:
        return server + " não respondeu a tempo";
    case RemoteFailure::KeyRefused:
        return server + " recusou a chave ssh deste computador (Permission denied (publickey)); instale lá a "
                        "chave pública com ssh-copy-id";
    case RemoteFailure::HostKeyChanged:
        return "a chave de identificação da máquina " + place.host +
               " mudou desde a última conexão; a conexão foi recusada e a chave guardada não foi trocada" +
               keyCheck(lines, place);
    case RemoteFailure::RsyncMissing:
        return "o rsync não foi encontrado na máquina " + place.host + "; instale-o lá";
    case RemoteFailure::ProtocolMismatch:
        return "o outro lado não respondeu como o rsync: versão incompatível, ou o login na máquina " +
               place.host + " escreve mensagens antes dele";
    case RemoteFailure::FolderMissing:
        return "a pasta " + folderOn(place) + " não existe " +
               (daemon ? "no servidor rsync " : "na máquina ") + place.host;
    case RemoteFailure::FolderNotWritable:
        return "a pasta " + folderOn(place) + (daemon ? " do servidor rsync " : " da máquina ") + place.host +
               " não aceita gravação (sem permissão, ou somente leitura)";
    case RemoteFailure::ModuleMissing:
        return "o módulo " + place.module + " não existe no servidor rsync " + place.host;
    case RemoteFailure::ModuleReadOnly:
        return "o módulo " + place.module + " do servidor rsync " + place.host + " é somente leitura";
    case RemoteFailure::PasswordRefused:
        return "o servidor rsync " + place.host + " recusou o usuário ou a senha do módulo " + place.module;
    case RemoteFailure::ConnectionCut:
        return "a conexão com " + (daemon ? "o servidor rsync " + place.host : "a máquina " + place.host) +
               " caiu";
    }
    // Each enumerator returns from its own case, so only a value outside the enum gets here. A new
    // enumerator needs a case above, or its message would be empty.
    return {};
}

std::string withCode(const std::string& text, int exitCode) {
    return text + " (código " + std::to_string(exitCode) + ")";
}

} // namespace

// Goes from the surest evidence to the weakest and stops at the first hit: specific texts, folder
// lines, telling exit codes, texts of a cut connection, and last the bare connection codes. Moving
// the cut texts up would hide the real cause, since they accompany the other failures too.
std::optional<RemoteFailure> remoteFailureOf(int exitCode, const std::vector<std::string>& lines) {
    if (exitCode == 0)
        return std::nullopt;
    // Some files not copied: the connection held, and only the folder itself tells of the other machine.
    // Its error lines hold file names, which may read like any text above.
    if (exitCode == 23 || exitCode == 24) {
        for (const std::string& line : lines)
            if (const auto failure = folderFailure(line))
                return failure;
        return std::nullopt;
    }
    // The table is the outer loop, so its order outranks the order of the lines: with "timed out"
    // on the first line and "Host key verification failed" on the second, the result is
    // HostKeyChanged.
    for (const auto& [text, failure] : kTexts)
        for (const std::string& line : lines)
            if (failure != RemoteFailure::ConnectionCut && contains(line, text))
                return failure;
    // Runs that broke off with another code may also name the folder, for example a failed mkdir,
    // and that says more than the code does.
    for (const std::string& line : lines)
        if (const auto failure = folderFailure(line))
            return failure;
    // Must precede the cut texts: code 30 with just "connection unexpectedly closed" is TimedOut
    // here, and would be ConnectionCut if the next loop ran first.
    if (const auto failure = failureOfCode(exitCode))
        return failure;
    for (const auto& [text, failure] : kTexts)
        for (const std::string& line : lines)
            if (failure == RemoteFailure::ConnectionCut && contains(line, text))
                return failure;
    if (isConnectionCode(exitCode))
        return RemoteFailure::ConnectionCut;
    // A failed run can end here, for instance with code 11 and no known text. An empty result
    // therefore means "not recognised", not "no failure".
    return std::nullopt;
}

std::string remoteFailureText(RemoteFailure failure, const Job& job, int exitCode,
                              const std::vector<std::string>& lines) {
    // A job without a remote side has no machine to name, so it gets a general sentence that still
    // carries the code.
    const auto remote = remoteOf(job);
    if (!remote)
        return withCode("falha na conexão", exitCode);
    return withCode(describe(failure, *remote, lines), exitCode);
}

// Both fields stay empty for a local job or a look that never started. That is no verdict that the
// job may run, just that nothing was learnt about the other machine.
RemoteLookTold remoteLookTold(const Job& job, const CapturedRun& look) {
    RemoteLookTold told;
    const auto remote = remoteOf(job);
    if (!remote || !look.started)
        return told;
    // Items hold file names, which may read like anything ssh writes.
    std::vector<std::string> lines = outputLines(look.errors);
    for (std::string& line : outputLines(look.output))
        if (!isItemLine(line))
            lines.push_back(std::move(line));
    // An unrecognised failure leaves the refusal empty, so the caller has to judge the exit code
    // for itself. The note about an accepted key is not given for a failed look.
    if (look.exitCode != 0) {
        if (const auto failure = remoteFailureOf(look.exitCode, lines))
            told.refusal = remoteFailureText(*failure, job, look.exitCode, lines);
        return told;
    }
    // The look succeeded, so the refusal below comes from describe directly, without a code that
    // would read 0. The loop does not stop at a hit, because the same run may yield both a refusal
    // and a note.
    for (const std::string& line : lines) {
        // A destination folder the look would make is not there: a share the other machine has not
        // mounted, or a mistyped path. As with a local drive, the job does not make it.
        if (line.starts_with("created directory ") && isRemotePath(job.destination))
            told.refusal = describe(RemoteFailure::FolderMissing, *remote, lines);
        if (contains(line, "Permanently added"))
            told.note = "a chave de identificação da máquina " + remote->place.host +
                        " foi aceita na primeira conexão e guardada em known_hosts";
    }
    return told;
}

std::optional<std::string> remoteCopyCut(const Job& job, const RsyncOutcome& outcome) {
    if (!isRemoteJob(job) || outcome.exitCode == 0)
        return std::nullopt;
    // An empty result differs from both values compared below, so an unrecognised failure also
    // returns nothing.
    const auto failure = remoteFailureOf(outcome.exitCode, outcome.errorLines);
    if (failure != RemoteFailure::ConnectionCut && failure != RemoteFailure::TimedOut)
        return std::nullopt;
    // A timeout is worded as a cut connection too, since the copy had already begun. Dereferencing
    // remoteOf relies on isRemoteJob having accepted the job above.
    return "interrompida: " +
           withCode(describe(RemoteFailure::ConnectionCut, *remoteOf(job), {}) + " durante a cópia",
                    outcome.exitCode);
}

} // namespace quelvano
