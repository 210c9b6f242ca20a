#pragma once

#include <string>
#include <vector>

namespace quelvano {

// A job's command as words, from the run to the starter: the terminal's window title, then rsync and its
// words. It is never one text to be split again; only a starter for a program that takes one text writes
// that text. rsync's words stay in the groups in which mintty's parameter text writes them.
struct JobCommand {
    std::string title;
    std::string program;              // rsync, in the form the job's paths are in
    std::vector<std::string> options; // what rsync is to do, each --exclude and --filter with its value
    std::string source;
    std::string destination;
    std::vector<std::string> trailing; // after the folders: rsync's own log

    // rsync's words in order: the options, the two folders, the trailing words.
    std::vector<std::string> arguments() const {
        std::vector<std::string> words = options;
        words.push_back(source);
        words.push_back(destination);
        words.insert(words.end(), trailing.begin(), trailing.end());
        return words;
    }

    bool operator==(const JobCommand&) const = default;
};

} // namespace quelvano
