/*
 * Splits a path that names a folder on another machine into its parts, writes those parts back as
 * text, and decides whether a job may use them. remotePlace alone tells remote paths from local
 * ones, and isRemotePath, isRemoteJob and refusalOfRemotePlaces go through it, so their answers
 * agree. Parsing turns nothing down once a path reads as remote: an empty host, an empty module or
 * a port of -1 stays in the RemotePlace. refusalOfRemotePlaces turns those into the message for
 * the user, so a place that remotePlace returns may still be one that cannot be used.
 */
#include "RemotePlace.h"

#include <charconv>

namespace quelvano {
namespace {

constexpr std::string_view kDaemonScheme = "rsync://";
constexpr int kHighestPort = 65535;

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "usuario@maquina" -> user and host; the last "@" splits them, as ssh reads it.
void splitUser(std::string_view login, RemotePlace& place) {
    const std::size_t at = login.rfind('@');
    if (at != std::string_view::npos) {
        place.user = login.substr(0, at);
        login.remove_prefix(at + 1);
    }
    // The host is kept bare, "[::1]" as "::1", and remotePathText puts the brackets back. The
    // length test comes first because front() and back() need text that is not empty.
    if (login.size() >= 2 && login.front() == '[' && login.back() == ']')
        login = login.substr(1, login.size() - 2);
    place.host = login;
}

// "maquina[:porta]/modulo/caminho" after "rsync://".
std::optional<RemotePlace> daemonUrl(std::string_view rest) {
    RemotePlace place;
    place.kind = RemotePlace::Kind::Daemon;
    const std::size_t slash = rest.find('/');
    std::string_view login = rest.substr(0, slash);
    const std::string_view after =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // The port follows the host, after the brackets of an IPv6 address.
    const std::size_t bracket = login.rfind(']');
    // A colon before the closing bracket belongs to the address: in "[::1]" the last colon is at 2
    // and the bracket at 4, so there is no port, while in "[::1]:873" the colon at 5 starts one.
    const std::size_t colon = login.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view digits = login.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The digits must be used up to the end: "87x" parses as 87 but stops early. Such text, an
        // empty port, 0 or 65536 gives -1, which stays distinct from the 0 of a path that names no
        // port.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 ||
            port > kHighestPort)
            port = -1;
        place.port = port;
        login = login.substr(0, colon);
    }
    splitUser(login, place);
    const std::size_t moduleEnd = after.find('/');
    place.module = after.substr(0, moduleEnd);
    place.path = moduleEnd == std::string_view::npos ? std::string_view() : after.substr(moduleEnd + 1);
    return place;
}

} // namespace

// The scheme is tested first, since its own colon comes before any "/" and "rsync" would otherwise
// be taken for an ssh host.
std::optional<RemotePlace> remotePlace(std::string_view path) {
    if (path.starts_with(kDaemonScheme))
        return daemonUrl(path.substr(kDaemonScheme.size()));
    // An IPv6 address holds colons of its own inside its brackets.
    std::size_t searchFrom = 0;
    // A bracket counts only in the part before the first "/"; without any "/", find gives npos,
    // which is greater than every position. Starting at the closing bracket makes "[::1]:dados"
    // split at the colon at 5, not at the one at 1.
    if (const std::size_t open = path.find('['); open != std::string_view::npos && open < path.find('/'))
        if (const std::size_t close = path.find(']', open); close != std::string_view::npos)
            searchFrom = close;
    const std::size_t colon = path.find(':', searchFrom);
    // A "/" before the colon puts the colon inside a name, as in "./a:b", and the path is local.
    if (colon == std::string_view::npos || path.substr(0, colon).find('/') != std::string_view::npos)
        return std::nullopt;
    // "C:" is a Windows drive, never a machine named with one letter.
    if (colon == 1 && isAsciiLetter(path[0]))
        return std::nullopt;
    RemotePlace place;
    splitUser(path.substr(0, colon), place);
    std::string_view rest = path.substr(colon + 1);
    // A second colon right after the first is the daemon form: "maquina::fotos/2020" gives module
    // "fotos" and path "2020". With no "/" the rest is all module and the path stays empty.
    if (rest.starts_with(':')) {
        place.kind = RemotePlace::Kind::Daemon;
        rest.remove_prefix(1);
        const std::size_t moduleEnd = rest.find('/');
        place.module = rest.substr(0, moduleEnd);
        place.path = moduleEnd == std::string_view::npos ? std::string_view() : rest.substr(moduleEnd + 1);
        return place;
    }
    place.path = rest;
    return place;
}

std::string remotePathText(const RemotePlace& place) {
    std::string login = place.user.empty() ? std::string() : place.user + "@";
    // Colons in the host mean an IPv6 address, which needs its brackets or its first colon would
    // end the host when read back: user "ana", host "::1" and path "dados" give "ana@[::1]:dados".
    login += place.host.find(':') == std::string::npos ? place.host : "[" + place.host + "]";
    if (place.kind == RemotePlace::Kind::Ssh)
        return login + ":" + place.path;
    std::string text = std::string(kDaemonScheme) + login;
    if (place.port > 0)
        text += ":" + std::to_string(place.port);
    text += "/" + place.module;
    if (!place.path.empty())
        text += "/" + place.path;
    return text;
}

bool isRemotePath(std::string_view path) {
    return remotePlace(path).has_value();
}

bool isRemoteJob(const Job& job) {
    return isRemotePath(job.source) || isRemotePath(job.destination);
}

// The user is left out, so two logins to one folder compare equal. Trailing slashes go too, except
// that a lone "/" stays, as it is the root and not an empty path.
std::string comparableRemotePath(const RemotePlace& place) {
    std::string path = place.path;
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    // A character no local path starts with keeps the two kinds apart.
    std::string text = place.kind == RemotePlace::Kind::Ssh ? "\x01ssh:" : "\x01rsync:";
    text += place.host + ":" + std::to_string(place.port) + ":" + place.module + ":" + path;
    return text;
}

std::optional<std::string> refusalOfRemotePlaces(const Job& job) {
    const auto source = remotePlace(job.source);
    const auto destination = remotePlace(job.destination);
    if (source && destination)
        return "origem e destino ficam em outras máquinas; o rsync copia entre este computador e outro";
    // Checked for local jobs as well. A port of 0 passes.
    if (job.sshPort < 0 || job.sshPort > kHighestPort)
        return "a porta do ssh " + std::to_string(job.sshPort) + " não existe (vai de 1 a 65535)";
    const struct {
        const std::optional<RemotePlace>& place;
        const char* remote;
        const char* onDaemon;
    } sides[] = {{source, "a origem remota", "a origem no servidor rsync"},
                 {destination, "o destino remoto", "o destino no servidor rsync"}};
    for (const auto& side : sides) {
        if (!side.place)
            continue;
        const RemotePlace& place = *side.place;
        const std::string remote = side.remote;
        if (place.host.empty())
            return remote + " não diz a máquina";
        // ssh would read such a name as one of its options.
        if (place.host.starts_with('-') || place.user.starts_with('-'))
            return remote + " tem um nome de máquina ou de usuário que começa com \"-\"";
        if (place.kind == RemotePlace::Kind::Daemon && place.module.empty())
            return std::string(side.onDaemon) + " não diz o módulo";
        if (place.port < 0)
            return std::string(side.onDaemon) + " tem uma porta que não existe (vai de 1 a 65535)";
    }
    return std::nullopt;
}

} // namespace quelvano
