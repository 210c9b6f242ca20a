#pragma once

#include <optional>
#include <string>
#include <variant>

namespace quelvano {

// The "Remoto…" box's fields, as typed. Both windows read their box into this and leave the checking and
// the composing to remoteAddressOf, so that both refuse and write alike.
struct RemoteEntry {
    enum class Kind { Ssh, Daemon };
    enum class Side { Source, Destination };

    Side side = Side::Destination;
    Kind kind = Kind::Ssh;
    std::string machine;
    std::string user;
    std::string port;   // empty: the kind's own (ssh's 22 or its ~/.ssh/config, the daemon's 873)
    std::string module; // daemon only
    std::string folder;
};

// What the box writes: the path rsync is given, and the port ssh reaches it on (0: ssh's own).
struct RemoteAddress {
    std::string path;
    int sshPort = 0;

    bool operator==(const RemoteAddress&) const = default;
};

// The address, or why it is refused, as a sentence to show.
std::variant<RemoteAddress, std::string> remoteAddressOf(const RemoteEntry& entry);

// The fields that give `path` back, for the box opened over a field that already holds a remote folder;
// none for a local path.
std::optional<RemoteEntry> remoteEntryOf(const std::string& path, int sshPort);

} // namespace quelvano
