// Stands in for rsync run without a terminal: prints what its words tell it to, in order, and exits.
//   out TEXT        TEXT to standard output
//   err TEXT        TEXT to standard error
//   out-lines N     N numbered lines to standard output (see the line format below)
//   err-lines N     the same to standard error
//   out-bytes N     N bytes to standard output: 0, 1, ..., 255, 0, 1, ...
//   read-input      reads standard input to its end, then prints "input: COUNT" to standard output
//   close-output    closes standard output and goes on
//   sleep MS        waits that long
//   mark PATH       creates the file PATH
//   args            prints every word after it, each ended by a NUL byte, to standard output; stops there
//   command-line    (Windows) prints the command line exactly as Windows passed it; stops there
//   spawn           (Windows) starts another stand-in with the words after it and the same standard
//                   handles, and ends without waiting for it
//   crash           ends the way a crashed program does
//   exit CODE       ends with that code (the default is 0)
// Each word's output is flushed before the next word, so that what is printed before a crash is kept.
// On Windows it reads its words from its command line as rsync does, by the Cygwin runtime's rules.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "support/CygwinWords.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

void write(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Line i (from 1) of out-lines and err-lines: "000001 abcdefghijklmnopqrstuvwxyz\n".
void writeLines(std::FILE* stream, long count) {
    std::string text;
    for (long i = 1; i <= count; ++i) {
        std::string number = std::to_string(i);
        text += std::string(number.size() < 6 ? 6 - number.size() : 0, '0') + number +
                " abcdefghijklmnopqrstuvwxyz\n";
    }
    write(stream, text);
}

using Words = std::vector<std::string>;

#ifdef _WIN32
// What follows the program in the command line Windows passed on.
std::string parameterText() {
    const std::string line = GetCommandLineA();
    std::size_t end = line.front() == '"' ? line.find('"', 1) : line.find(' ');
    end = end == std::string::npos ? line.size() : end + 1;
    return line.substr(end);
}

// The rest of the words are simple ones: each is put in double quotes as it is.
void spawn(const Words& words, std::size_t from) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = '"' + std::string(self) + '"';
    for (std::size_t i = from; i < words.size(); ++i)
        commandLine += " \"" + words[i] + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        std::exit(124);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}
#endif

[[noreturn]] void crash() {
#ifdef _WIN32
    // The status an unhandled access violation leaves, without Wine's debugger getting involved.
    TerminateProcess(GetCurrentProcess(), 0xC0000005);
    std::abort();
#else
    std::raise(SIGKILL);
    std::abort();
#endif
}

} // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Bytes go out unchanged: no "\n" to "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
#ifdef _WIN32
    const Words words = quelvano::cygwin_words::split(parameterText());
#else
    const Words words(argv + 1, argv + argc);
#endif
    int code = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const std::string value = i + 1 < words.size() ? words[i + 1] : "";
        if (word == "args") {
            std::string rest;
            for (std::size_t j = i + 1; j < words.size(); ++j)
                rest += words[j] + '\0';
            write(stdout, rest);
            break;
        }
        if (word == "read-input") {
            long count = 0;
            while (std::fgetc(stdin) != EOF)
                ++count;
            write(stdout, "input: " + std::to_string(count));
            continue;
        }
        if (word == "command-line") {
#ifdef _WIN32
            write(stdout, GetCommandLineA());
#endif
            break;
        }
        if (word == "spawn") {
#ifdef _WIN32
            spawn(words, i + 1);
#endif
            break;
        }
        if (word == "close-output") {
            std::fclose(stdout);
            continue;
        }
        if (word == "crash")
            crash();

        ++i;
        if (word == "out")
            write(stdout, value);
        else if (word == "err")
            write(stderr, value);
        else if (word == "out-lines")
            writeLines(stdout, std::atol(value.c_str()));
        else if (word == "err-lines")
            writeLines(stderr, std::atol(value.c_str()));
        else if (word == "out-bytes") {
            std::string bytes(static_cast<std::size_t>(std::atol(value.c_str())), '\0');
            for (std::size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<char>(b % 256);
            write(stdout, bytes);
        } else if (word == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value.c_str())));
        else if (word == "mark")
            std::ofstream(value) << "mark";
        else if (word == "exit")
            code = std::atoi(value.c_str());
        else {
            write(stderr, "output stand-in: unknown word " + word + '\n');
            return 125;
        }
    }
    return code;
}
