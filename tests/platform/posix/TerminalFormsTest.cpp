#include "platform/posix/TerminalForms.h"

#include "support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

const Words kJob{"-t",
                 "Sincronismo Iniciado - Aguarde (Tarefa1)",
                 "-e",
                 "/usr/bin/rsync",
                 "--delete-before",
                 "-av",
                 "--exclude",
                 "*.tmp",
                 "/origem/it's",
                 "/destino d'Ana/"};
const Words kRsync(kJob.begin() + 3, kJob.end());
const std::string kTitle = kJob[1];

Words with(Words head, const Words& tail = kRsync) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(TerminalForms, EachKnownTerminalGetsTheTitleAndRsyncsOwnWordsInItsForm) {
    const struct {
        const char* terminal;
        Words words;
    } cases[] = {
        {"/usr/bin/gnome-terminal", with({"--wait", "--title", kTitle, "--"})},
        {"/usr/bin/xfce4-terminal", with({"--disable-server", "-T", kTitle, "-x"})},
        {"/usr/bin/mate-terminal", with({"--disable-factory", "-t", kTitle, "-x"})},
        {"/usr/bin/lxterminal", with({"--no-remote", "-t", kTitle, "-e"})},
        {"/usr/bin/xterm", with({"-T", kTitle, "-e"})},
        {"/usr/bin/kitty", with({"-T", kTitle})},
        {"/usr/bin/urxvt", with({"-title", kTitle, "-e"})},
        {"/usr/bin/terminator", with({"--no-dbus", "-T", kTitle, "-x"})},
        {"/usr/bin/lxterm", with({"-T", kTitle, "-e"})},
        {"/usr/bin/rxvt-unicode", with({"-title", kTitle, "-e"})},
        // tilix takes the program as one text, split back by the rules of a POSIX shell.
        {"/usr/bin/tilix",
         {"--new-process", "--title=" + kTitle, "-e",
          "'/usr/bin/rsync' '--delete-before' '-av' '--exclude' '*.tmp' '/origem/it'\\''s' '/destino "
          "d'\\''Ana/'"}},
        // The job's own words: terminals that take them, and any this program does not know.
        {"/usr/bin/stterm", kJob},
        {"/usr/bin/alacritty", kJob},
        {"C:\\cygwin\\bin\\mintty.exe", kJob},
        {"/opt/bin/novo-terminal", kJob},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalWords(c.terminal, kTitle, kRsync), (TerminalStart{c.words, {}})) << c.terminal;
}

// konsole and qterminal replace a set $NAME or ${NAME} inside any word they run: the job's words go in
// variables, read by a shell text in which they see no name to replace.
TEST(TerminalForms, TerminalsThatExpandNamesGetTheJobsWordsOnlyThroughTheEnvironment) {
    std::string script = "exec";
    for (int i = 0; i < 7; ++i)
        script += " \"$(printf \"$(printenv QUELVANO_PALAVRA_" + std::to_string(i) + ")\")\"";
    const Words shell{"/bin/sh", "-c", script};
    // Each byte as printf's octal escape: "-av" is \055\141\166.
    std::vector<std::pair<std::string, std::string>> environment;
    for (std::size_t i = 0; i < kRsync.size(); ++i) {
        std::string escaped;
        for (const unsigned char byte : kRsync[i]) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            escaped += octal;
        }
        environment.emplace_back("QUELVANO_PALAVRA_" + std::to_string(i), escaped);
    }
    EXPECT_EQ(environment[2].second, "\\055\\141\\166");
    EXPECT_EQ(terminalWords("/usr/bin/konsole", kTitle, kRsync),
              (TerminalStart{with({"--nofork", "-p", "tabtitle=" + kTitle, "-e"}, shell), environment}));
    EXPECT_EQ(terminalWords("/usr/bin/qterminal", kTitle, kRsync),
              (TerminalStart{with({"-e"}, shell), environment}));
}

TEST(TerminalForms, TheRealTerminalIsFoundBehindLinksAndDebiansWrappers) {
    test::TempFolder folder;
    const std::filesystem::path& bin = folder.path();
    std::ofstream(bin / "gnome-terminal") << "#!/bin/sh\n";
    std::ofstream(bin / "gnome-terminal.wrapper") << "#!/usr/bin/perl\n";
    std::ofstream(bin / "lonely.wrapper") << "#!/bin/sh\n";
    std::ofstream(bin / "xterm") << "#!/bin/sh\n";
    std::filesystem::create_symlink(bin / "gnome-terminal.wrapper", bin / "x-terminal-emulator");
    std::filesystem::create_symlink(bin / "xterm", bin / "alternativa");
    std::filesystem::create_symlink(bin / "alternativa", bin / "x-terminal");

    EXPECT_EQ(realTerminal(bin / "x-terminal-emulator"), bin / "gnome-terminal");
    EXPECT_EQ(realTerminal(bin / "x-terminal"), bin / "xterm");
    EXPECT_EQ(realTerminal(bin / "xterm"), bin / "xterm");
    // A wrapper with nothing beside it is run as it is; so is a path that is not there.
    EXPECT_EQ(realTerminal(bin / "lonely.wrapper"), bin / "lonely.wrapper");
    EXPECT_EQ(realTerminal(bin / "ausente"), bin / "ausente");
}

} // namespace
} // namespace quelvano
