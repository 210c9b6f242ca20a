/*
 * Turns the remote box's typed fields into an rsync path with an ssh port, and such a path back
 * into fields. On the way out the fields are cleaned into a RemotePlace and the port is parsed;
 * refusalOf then judges them, and only a place that passes is composed into text. The first rule
 * broken gives the sentence returned instead. The way back relies on remotePlace to recognise the
 * path and checks nothing more.
 */
#include "RemoteEntry.h"

#include "model/PathForm.h"
#include "run/disk/RemotePlace.h"

#include <charconv>
#include <string_view>

namespace quelvano {
namespace {

constexpr int kHighestPort = 65535;

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool holdsAnyOf(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

bool isDriveLetter(std::string_view name) {
    return name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// A port typed as digits from 1 to 65535; 0 for none typed, -1 for anything else.
int portOf(const std::string& typed) {
    if (typed.empty())
        return 0;
    int port = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), port);
    // from_chars stops at the first character that is no digit, so "22a" yields 22 with the end
    // short of the text and is refused. "70000" fails the range, and a typed "0" gives -1, not the
    // 0 that means none typed.
    if (error != std::errc() || end != typed.data() + typed.size() || port < 1 || port > kHighestPort)
        return -1;
    return port;
}

// "[::1]" becomes "::1"; without this the check for brackets in refusalOf would refuse it. "[]"
// becomes empty and is refused as a missing machine.
std::string hostOf(const std::string& machine) {
    // An IPv6 address may be typed with the brackets it takes in a path; they are put back when composed.
    if (machine.size() >= 2 && machine.front() == '[' && machine.back() == ']')
        return machine.substr(1, machine.size() - 2);
    return machine;
}

std::optional<std::string> refusalOf(const RemoteEntry& entry, const RemotePlace& place, int port) {
    const bool ssh = entry.kind == RemoteEntry::Kind::Ssh;
    // The fields are checked as typed, so a line break is refused even in one this kind ignores,
    // such as the module under ssh.
    for (const std::string* field : {&entry.machine, &entry.user, &entry.port, &entry.module, &entry.folder})
        if (holdsLineBreak(*field))
            return "Os campos não podem conter quebras de linha.";
    if (place.host.empty())
        return "Informe o nome ou o endereço da máquina.";
    // ssh and rsync would read such a name as one of their options.
    if (place.host.starts_with('-'))
        return "O nome da máquina não pode começar com \"-\".";
    // A colon is let through here, unlike in the user's name, because IPv6 addresses contain it.
    if (holdsAnyOf(place.host, " \t/@[]"))
        return "O nome da máquina não pode conter espaços nem os caracteres / @ [ ].";
    if (place.user.starts_with('-'))
        return "O nome do usuário não pode começar com \"-\".";
    if (holdsAnyOf(place.user, " \t/:"))
        return "O nome do usuário não pode conter espaços nem os caracteres / :.";
    if (port < 0)
        return "A porta deve ser um número de 1 a 65535, ou ficar em branco.";
    if (ssh) {
        // "C:pasta" is a Windows drive to rsync, never a machine named with one letter.
        if (place.user.empty() && isDriveLetter(place.host))
            return "Um nome de máquina de uma só letra seria lido como uma unidade do Windows; informe "
                   "também o "
                   "usuário, ou o nome completo da máquina.";
        // "maquina::pasta" names a module of an rsync server.
        if (place.path.starts_with(':'))
            return "A pasta não pode começar com \":\".";
        return std::nullopt;
    }
    if (place.module.empty())
        return "Informe o módulo do servidor rsync.";
    if (holdsAnyOf(place.module, "/"))
        return "O nome do módulo não pode conter \"/\".";
    return std::nullopt;
}

} // namespace

std::variant<RemoteAddress, std::string> remoteAddressOf(const RemoteEntry& entry) {
    const bool ssh = entry.kind == RemoteEntry::Kind::Ssh;
    RemotePlace place;
    place.kind = ssh ? RemotePlace::Kind::Ssh : RemotePlace::Kind::Daemon;
    place.host = hostOf(trimmed(entry.machine));
    place.user = trimmed(entry.user);
    // A module left over in the box is dropped for ssh, so it neither reaches the path nor causes
    // a refusal.
    place.module = ssh ? std::string() : trimmed(entry.module);
    // The folder is the one field not trimmed: spaces at its ends are kept as part of the name.
    place.path = entry.folder;
    if (!ssh)
        // The daemon's folder is below its module: a leading "/" would only be doubled.
        while (place.path.starts_with('/'))
            place.path.erase(0, 1);
    const int port = portOf(trimmed(entry.port));
    if (const std::optional<std::string> refusal = refusalOf(entry, place, port))
        return *refusal;
    // A daemon's port goes into the place before it is composed; ssh's is returned beside the
    // path, and sshPort is 0 for a daemon.
    if (!ssh)
        place.port = port;
    return RemoteAddress{remotePathText(place), ssh ? port : 0};
}

// The side keeps its default, since a path does not tell which field it came from.
std::optional<RemoteEntry> remoteEntryOf(const std::string& path, int sshPort) {
    const std::optional<RemotePlace> place = remotePlace(path);
    if (!place)
        return std::nullopt;
    RemoteEntry entry;
    const bool ssh = place->kind == RemotePlace::Kind::Ssh;
    entry.kind = ssh ? RemoteEntry::Kind::Ssh : RemoteEntry::Kind::Daemon;
    entry.machine = place->host;
    entry.user = place->user;
    const int port = ssh ? sshPort : place->port;
    // A port of 0 becomes an empty field, which portOf reads back as 0.
    entry.port = port > 0 ? std::to_string(port) : std::string();
    entry.module = place->module;
    entry.folder = place->path;
    return entry;
}

} // namespace quelvano
