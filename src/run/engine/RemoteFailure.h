#pragma once

#include "RsyncLog.h"
#include "model/JobTable.h"
#include "run/seams/OutputRunner.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

// Why rsync could not reach or use a job's folder on another machine, read from what ssh and rsync wrote:
// rsync's exit code alone says little (ssh's failures come back as 255 or 12, whatever they were).
enum class RemoteFailure {
    HostNotFound,
    ConnectionRefused,
    TimedOut,
    KeyRefused,
    HostKeyChanged,
    RsyncMissing,
    ProtocolMismatch,
    FolderMissing,
    FolderNotWritable,
    ModuleMissing,
    ModuleReadOnly,
    PasswordRefused,
    ConnectionCut,
};

// The failure that `lines` (ssh's and rsync's, in the order written) tell of, for a run that ended with
// `exitCode`; nothing when they tell of none of these, such as a file that could not be read.
std::optional<RemoteFailure> remoteFailureOf(int exitCode, const std::vector<std::string>& lines);

// The failure as one line, naming the other machine and ending with rsync's code:
// "a máquina nas.local não foi encontrada (código 255)".
std::string remoteFailureText(RemoteFailure failure, const Job& job, int exitCode,
                              const std::vector<std::string>& lines);

// What the look before a remote job says before anything is written.
struct RemoteLookTold {
    std::optional<std::string> refusal; // why the job must not run: "a máquina … recusou a chave …"
    std::optional<std::string> note;    // a first connection's key, accepted and remembered
};
RemoteLookTold remoteLookTold(const Job& job, const CapturedRun& look);

// The line of a remote job whose connection failed during the copy, after "TarefaN ": "interrompida: a
// conexão com nas.local caiu durante a cópia (código 12)"; nothing for a local job or another failure.
std::optional<std::string> remoteCopyCut(const Job& job, const RsyncOutcome& outcome);

} // namespace quelvano
