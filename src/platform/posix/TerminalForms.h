#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvano {

// How a terminal is told its window title and the program to run with that program's own words, so that
// the started terminal lasts until the program ends.
struct TerminalForm {
    std::string_view name; // the terminal program's file name
    std::vector<std::string> (*words)(const std::string& title, const std::vector<std::string>& command);
    // Replaces a set $NAME or ${NAME} inside the words it is given to run with the variable's value.
    bool expandsNames = false;
};

// What a terminal is started with: its words, and the variables added to its environment.
struct TerminalStart {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> environment;
    bool operator==(const TerminalStart&) const = default;
};

// The known terminal named by a program's file name; none for a terminal that takes the job's own words
// (mintty, st, alacritty) or one this program does not know.
std::optional<TerminalForm> knownTerminal(std::string_view fileName);

// The file names of the known terminals, in the order a first start looks for them.
std::vector<std::string_view> knownTerminalNames();

// The real terminal behind a chosen path: symbolic links followed (x-terminal-emulator and its
// alternatives), and Debian's "NAME.wrapper" scripts replaced by the NAME they start.
std::filesystem::path realTerminal(const std::filesystem::path& chosen);

// How to start `terminal` with the window title `title` running `command` (the program and its words): the
// terminal's own form where it is known, "-t TITLE -e PROGRAM ARGS..." otherwise. A terminal that expands
// names in its words is given none of the command's words: each goes in a variable of its environment,
// which a shell hands on unchanged.
TerminalStart terminalWords(const std::filesystem::path& terminal, const std::string& title,
                            const std::vector<std::string>& command);

} // namespace quelvano
