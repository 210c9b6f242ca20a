/*
 * Turns a terminal's parameter text back into the command after "-e" and hands it to the inner
 * starter.
 */
#include "DirectJobStarter.h"

#include "run/CygwinCommandLine.h"

#include <algorithm>

namespace quelvano {

std::optional<std::vector<std::string>> commandAfterTerminal(const std::string& parameters) {
    const std::vector<std::string> words = splitCommandLine(parameters);
    // The first "-e" is the terminal's; a later one stays among rsync's words: "-e rsync -e ssh"
    // gives rsync, -e, ssh.
    const auto program = std::find(words.begin(), words.end(), "-e");
    if (program == words.end() || program + 1 == words.end())
        return std::nullopt;
    return std::vector<std::string>(program + 1, words.end());
}

void DirectJobStarter::start(const std::string& /*terminal*/, const std::string& parameters,
                             std::function<void(ProcessOutcome)> onEnd) {
    const auto command = commandAfterTerminal(parameters);
    if (!command) {
        // Here onEnd is called before start() returns.
        onEnd({false, 0, rsyncNotFound("")});
        return;
    }
    std::string words;
    // Quoted again, since the starter takes one text.
    for (auto word = command->begin() + 1; word != command->end(); ++word)
        words += (words.empty() ? "" : " ") + quoteValue(*word);
    m_programs.start(systemPath(command->front(), m_style), words, std::move(onEnd));
}

} // namespace quelvano
