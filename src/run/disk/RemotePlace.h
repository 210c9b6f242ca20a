#pragma once

#include "model/JobTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace quelvano {

// A folder on another machine, in one of the two forms rsync itself takes:
//   over ssh:           [usuario@]maquina:caminho    ("maquina" may be a Host of ~/.ssh/config, or [::1])
//   on an rsync daemon: rsync://[usuario@]maquina[:porta]/modulo/caminho, or maquina::modulo/caminho
// Such a path is rsync's to reach: it is never put in /cygdrive form, nor looked at on this disk.
struct RemotePlace {
    enum class Kind { Ssh, Daemon };

    Kind kind = Kind::Ssh;
    std::string user;   // empty where the path names none
    std::string host;   // without the brackets of an IPv6 address
    int port = 0;       // the daemon's port, when the path gives one
    std::string module; // the daemon's module
    std::string path;   // the folder on the other side: after "maquina:", or after the module
};

// The remote place `path` names, by rsync's own reading: a colon before any "/" (or "rsync://" at the
// start) makes a path remote. A drive letter ("C:\Dados", "C:/Dados") is a local Windows path, and so is
// any path whose first colon comes after a "/".
std::optional<RemotePlace> remotePlace(std::string_view path);

bool isRemotePath(std::string_view path);

// The path rsync is given for `place`, in the form remotePlace reads back as the same place: an IPv6
// address in brackets, a daemon's place as an rsync:// address with its port when it has one. An ssh
// place's port is the job's, never part of its path.
std::string remotePathText(const RemotePlace& place);

// True when the job's source or destination is on another machine.
bool isRemoteJob(const Job& job);

// The path in a form two remote places are compared in: the same folder of the same machine gives the
// same text, and no local path can give it.
std::string comparableRemotePath(const RemotePlace& place);

// Why a job's remote side cannot be used as it is: no machine named, a name ssh would read as an option, a
// daemon path without a module, both sides remote (rsync copies between this machine and another), or an
// ssh port out of range. Nothing for a job that may run, remote or not.
std::optional<std::string> refusalOfRemotePlaces(const Job& job);

} // namespace quelvano
