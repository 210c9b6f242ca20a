#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// How a terminal is told its window title and the program to run with that program's own words, so that
// the started terminal lasts until the program ends.
struct TerminalForm {
    std::string_view name; // the terminal program's file name
    std::vector<std::string> (*words)(const std::string& title, const std::vector<std::string>& command);
};

// The known terminal named by a program's file name; none for a terminal that takes the job's own words
// (mintty, st, alacritty) or one this program does not know.
std::optional<TerminalForm> knownTerminal(std::string_view fileName);

// The file names of the known terminals, in the order a first start looks for them.
std::vector<std::string_view> knownTerminalNames();

// The real terminal behind a chosen path: symbolic links followed (x-terminal-emulator and its
// alternatives), and Debian's "NAME.wrapper" scripts replaced by the NAME they start.
std::filesystem::path realTerminal(const std::filesystem::path& chosen);

// The words to start `terminal` with for the job's words "-t TITLE -e PROGRAM ARGS...": the terminal's own
// form where it is known, the job's words unchanged otherwise.
std::vector<std::string> terminalWords(const std::filesystem::path& terminal,
                                       const std::vector<std::string>& jobWords);

} // namespace quelvano
