// Drives the program's window from another program in the same Wine prefix, by window messages, as the
// window tests' harness asks. Each command prints one line of JSON: its answer, or {"error": "..."}.
//   quelvano_window_driver COMMAND ARGUMENTS...   runs one command
//   quelvano_window_driver serve                  runs commands read from standard input, one a line,
//                                                 the command and its arguments separated by tabs
#include "DriverCommands.h"

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

using quelvano::driver::JsonObject;

std::vector<std::string> splitAtTabs(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        words.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return words;
        start = tab + 1;
    }
}

bool answer(const std::vector<std::string>& words) {
    std::string line;
    bool ok = true;
    try {
        line = quelvano::driver::runCommand(words).text();
    } catch (const std::exception& error) {
        line = JsonObject().add("error", error.what()).text();
        ok = false;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quelvano_window_driver serve | COMMAND ARGUMENTS...\n%s",
                     quelvano::driver::commandUsage().c_str());
        return 2;
    }
    if (std::string(argv[1]) != "serve")
        return answer(std::vector<std::string>(argv + 1, argv + argc)) ? 0 : 1;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            answer(splitAtTabs(line));
    }
    return 0;
}
