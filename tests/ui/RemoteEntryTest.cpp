/*
 * Checks the conversion between the fields of a remote folder and the one path text rsync takes,
 * in both directions. remoteAddressOf yields either a RemoteAddress or a string with the reason
 * for refusal, and remoteEntryOf yields the fields, or nothing when the path is not remote. Each
 * table loop asserts which alternative it got before reading it, since std::get on the wrong one
 * throws. The last table sends its fields back through remoteAddressOf to show that the two
 * functions agree.
 */
#include "ui/RemoteEntry.h"

#include <gtest/gtest.h>

namespace quelvano::test {
namespace {

using Kind = RemoteEntry::Kind;
using Side = RemoteEntry::Side;

// The module is filled in on purpose: an SSH path has no module, so the word would show up in the
// path if it were used.
RemoteEntry ssh(std::string machine, std::string user, std::string port, std::string folder) {
    return {.side = Side::Destination,
            .kind = Kind::Ssh,
            .machine = std::move(machine),
            .user = std::move(user),
            .port = std::move(port),
            .module = "ignorado",
            .folder = std::move(folder)};
}

// Leaves the user empty; a test that wants one sets it on the result.
RemoteEntry daemon(std::string machine, std::string port, std::string module, std::string folder) {
    return {.side = Side::Destination,
            .kind = Kind::Daemon,
            .machine = std::move(machine),
            .user = {},
            .port = std::move(port),
            .module = std::move(module),
            .folder = std::move(folder)};
}

TEST(RemoteEntry, TheFieldsBecomeThePathRsyncTakesAndTheJobsSshPort) {
    const struct {
        // Spaces around machine, user and port are trimmed, so " 65535 " gives 65535, but a space
        // inside the folder stays, as in "/a b/".
        RemoteEntry entry;
        // An IPv6 address needs brackets, because its colons would otherwise end the machine name:
        // "::1" becomes "[::1]", and one already in brackets is not wrapped twice. For a daemon
        // the folder follows the module after a single slash, so "/a/b/" under "bk" gives
        // "bk/a/b/", and an empty folder adds no slash.
        const char* path;
        // The machine:folder form has no place for a port, so an SSH port travels beside the path,
        // with 0 for none typed. A daemon's port is written into the address, and this stays 0.
        int sshPort;
    } cases[] = {
        {ssh("maquina", "usuario", "", "/caminho/"), "usuario@maquina:/caminho/", 0},
        {ssh("nas", "", "2222", "backup"), "nas:backup", 2222},
        {ssh("nas", "ana", "22", ""), "ana@nas:", 22},
        {ssh("  nas.casa ", " ana ", " 65535 ", "/a b/"), "ana@nas.casa:/a b/", 65535},
        {ssh("::1", "root", "1", "/bk/"), "root@[::1]:/bk/", 1},
        {ssh("[fe80::1]", "", "", "/bk/"), "[fe80::1]:/bk/", 0},
        {ssh("c", "ana", "", "/bk/"), "ana@c:/bk/", 0},
        {ssh("nas", "", "", "/x:y/"), "nas:/x:y/", 0},
        {daemon("maquina", "", "modulo", "caminho/"), "rsync://maquina/modulo/caminho/", 0},
        {daemon("maquina", "8730", "modulo", ""), "rsync://maquina:8730/modulo", 0},
        {daemon("::1", "873", "bk", "/a/b/"), "rsync://[::1]:873/bk/a/b/", 0},
        {daemon("c", "", "bk", ""), "rsync://c/bk", 0},
    };
    for (const auto& c : cases) {
        const auto address = remoteAddressOf(c.entry);
        // The text after the assertion is evaluated only on failure, when the variant does hold
        // the string.
        ASSERT_TRUE(std::holds_alternative<RemoteAddress>(address))
            << c.path << ": " << std::get<std::string>(address);
        EXPECT_EQ(std::get<RemoteAddress>(address), (RemoteAddress{c.path, c.sshPort}));
    }
}

TEST(RemoteEntry, ADaemonsAddressCarriesItsUserWhenOneIsTyped) {
    RemoteEntry entry = daemon("nas", "", "bk", "casa/");
    // The user goes before the machine, as it does for SSH, although the daemon form does not
    // require one.
    entry.user = "ana";
    const auto address = remoteAddressOf(entry);
    ASSERT_TRUE(std::holds_alternative<RemoteAddress>(address));
    EXPECT_EQ(std::get<RemoteAddress>(address).path, "rsync://ana@nas/bk/casa/");
}

TEST(RemoteEntry, WhatRsyncOrSshWouldMisreadIsRefusedWithTheReason) {
    const struct {
        // Line breaks are not trimmed like spaces: "nas\r" is refused, and "22\n" gets the line
        // break message, not the port one. Ports 0 and 65536 lie just outside the accepted range,
        // and "22a" shows that the whole text must be a number.
        RemoteEntry entry;
        // A leading "-" would be taken for an option. A lone "C" would give "C:/bk/", which reads
        // as a drive, while "ana@c:" does not. A folder ":modulo" would give "nas::modulo", which
        // is rsync's daemon form. The full text is compared, so a change of wording must be made
        // here too.
        const char* refusal;
    } cases[] = {
        {ssh("", "ana", "", "/bk/"), "Informe o nome ou o endereço da máquina."},
        {ssh("   ", "ana", "", "/bk/"), "Informe o nome ou o endereço da máquina."},
        {daemon("", "", "bk", ""), "Informe o nome ou o endereço da máquina."},
        {ssh("-oProxyCommand=x", "", "", "/bk/"), "O nome da máquina não pode começar com \"-\"."},
        {daemon("-x", "", "bk", ""), "O nome da máquina não pode começar com \"-\"."},
        {ssh("nas", "-l", "", "/bk/"), "O nome do usuário não pode começar com \"-\"."},
        {ssh("nas", "ana", "0", "/bk/"), "A porta deve ser um número de 1 a 65535, ou ficar em branco."},
        {ssh("nas", "ana", "65536", "/bk/"), "A porta deve ser um número de 1 a 65535, ou ficar em branco."},
        {ssh("nas", "ana", "-22", "/bk/"), "A porta deve ser um número de 1 a 65535, ou ficar em branco."},
        {ssh("nas", "ana", "22a", "/bk/"), "A porta deve ser um número de 1 a 65535, ou ficar em branco."},
        {daemon("nas", "porta", "bk", ""), "A porta deve ser um número de 1 a 65535, ou ficar em branco."},
        {ssh("nas", "ana", "", "/bk/\nrm"), "Os campos não podem conter quebras de linha."},
        {ssh("nas\r", "ana", "", "/bk/"), "Os campos não podem conter quebras de linha."},
        {ssh("nas", "ana", "22\n", "/bk/"), "Os campos não podem conter quebras de linha."},
        {daemon("nas", "", "bk\n", ""), "Os campos não podem conter quebras de linha."},
        {daemon("nas", "", "", "casa/"), "Informe o módulo do servidor rsync."},
        {daemon("nas", "", "  ", "casa/"), "Informe o módulo do servidor rsync."},
        {daemon("nas", "", "bk/casa", ""), "O nome do módulo não pode conter \"/\"."},
        {ssh("nas/x", "", "", "/bk/"),
         "O nome da máquina não pode conter espaços nem os caracteres / @ [ ]."},
        {ssh("ana@nas", "", "", "/bk/"),
         "O nome da máquina não pode conter espaços nem os caracteres / @ [ ]."},
        {ssh("meu nas", "", "", "/bk/"),
         "O nome da máquina não pode conter espaços nem os caracteres / @ [ ]."},
        {ssh("nas", "ana:x", "", "/bk/"), "O nome do usuário não pode conter espaços nem os caracteres / :."},
        {ssh("C", "", "", "/bk/"), "Um nome de máquina de uma só letra seria lido como uma unidade do "
                                   "Windows; informe também o usuário, "
                                   "ou o nome completo da máquina."},
        {ssh("nas", "", "", ":modulo"), "A pasta não pode começar com \":\"."},
    };
    for (const auto& c : cases) {
        const auto address = remoteAddressOf(c.entry);
        ASSERT_TRUE(std::holds_alternative<std::string>(address)) << c.refusal;
        EXPECT_EQ(std::get<std::string>(address), c.refusal);
    }
}

// The box opened over a field that holds a remote folder shows its fields, and OK gives the same back.
TEST(RemoteEntry, ARemotePathGivesBackTheFieldsThatWriteIt) {
    const struct {
        const char* path;
        // Used only for SSH, where 2222 becomes the text "2222" and 0 an empty field. The last row
        // passes 22 with a daemon path, and the port field stays empty.
        int sshPort;
        Kind kind;
        // The brackets of an IPv6 address are taken off here, and remoteAddressOf puts them back.
        const char* machine;
        const char* user;
        const char* port;
        const char* module;
        const char* folder;
    } cases[] = {
        {"ana@nas:/bk/", 2222, Kind::Ssh, "nas", "ana", "2222", "", "/bk/"},
        {"nas:", 0, Kind::Ssh, "nas", "", "", "", ""},
        {"root@[::1]:/bk/", 0, Kind::Ssh, "::1", "root", "", "", "/bk/"},
        {"rsync://nas:8730/bk/casa/", 0, Kind::Daemon, "nas", "", "8730", "bk", "casa/"},
        {"rsync://eu@nas/bk", 22, Kind::Daemon, "nas", "eu", "", "bk", ""},
    };
    for (const auto& c : cases) {
        const std::optional<RemoteEntry> entry = remoteEntryOf(c.path, c.sshPort);
        ASSERT_TRUE(entry) << c.path;
        EXPECT_EQ(entry->kind, c.kind) << c.path;
        EXPECT_EQ(entry->machine, c.machine) << c.path;
        EXPECT_EQ(entry->user, c.user) << c.path;
        EXPECT_EQ(entry->port, c.port) << c.path;
        EXPECT_EQ(entry->module, c.module) << c.path;
        EXPECT_EQ(entry->folder, c.folder) << c.path;
        const auto address = remoteAddressOf(*entry);
        ASSERT_TRUE(std::holds_alternative<RemoteAddress>(address)) << c.path;
        // Only the path is compared; the daemon row's 22 is dropped on the way, so its port would
        // not match.
        EXPECT_EQ(std::get<RemoteAddress>(address).path, c.path);
    }
    EXPECT_FALSE(remoteEntryOf("/cygdrive/C/Dados", 0));
    EXPECT_FALSE(remoteEntryOf("[destino]", 0));
}

} // namespace
} // namespace quelvano::test
