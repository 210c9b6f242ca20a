/*
 * Checks the command line that a user can copy out and paste into a shell. The first test feeds
 * word lists to shellCommand() and compares the quoted text. The second goes through
 * QtProcessStarter::commandText() with a real link on disk, so finding the terminal, choosing its
 * form and quoting the words are checked together.
 */
#include "platform/posix/ShellCommand.h"

#include "platform/posix/QtProcessStarter.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

TEST(ShellCommand, PlainWordsStayAndOthersAreSingleQuoted) {
    struct Case {
        std::vector<std::string> words;
        std::string command;
    };
    // An apostrophe cannot stand inside single quotes, so the quote is closed, \' added and the
    // quote opened again: it's becomes 'it'\''s'. A $ or a backslash needs no more than the
    // quotes.
    const Case cases[] = {
        {{"/usr/bin/xterm", "-e", "rsync"}, "/usr/bin/xterm -e rsync"},
        {{"a b", "*.tmp", ""}, "'a b' '*.tmp' ''"},
        {{"it's", "$HOME", "a\\b"}, "'it'\\''s' '$HOME' 'a\\b'"},
        {{"--exclude=x,y", "dir/"}, "--exclude=x,y dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellCommand(c.words), c.command);
}

// The command a user pastes starts the real terminal behind the chosen link, in its own form.
TEST(ShellCommand, TheCopiedCommandIsTheTerminalsStart) {
    const test::TempFolder folder;
    const std::filesystem::path xterm = folder.path() / "xterm";
    std::ofstream(xterm) << "#!/bin/sh\n";
    // The link's own name says nothing of the form; the expected text starts with the target's
    // path and has xterm's -T and -e.
    std::filesystem::create_symlink(xterm, folder.path() / "x-terminal-emulator");

    const QtProcessStarter starter;
    EXPECT_EQ(starter.commandText((folder.path() / "x-terminal-emulator").string(),
                                  JobCommand{"Sincronismo Iniciado - Aguarde (Tarefa1)",
                                             "/usr/bin/rsync",
                                             {"--delete-before", "-av"},
                                             "/dados/meus arquivos",
                                             "/copia/",
                                             {}}),
              xterm.string() + " -T 'Sincronismo Iniciado - Aguarde (Tarefa1)' -e /usr/bin/rsync "
                               "--delete-before -av '/dados/meus arquivos' /copia/");
}

} // namespace
} // namespace quelvano
