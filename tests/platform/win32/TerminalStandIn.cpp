// Stands in for the terminal in the Windows tests. It records the command line exactly as Windows passed
// it, so that a test sees the parameter text before any splitting into words. Driven by environment
// variables:
//   QUELVANO_STANDIN_RECORD    file that receives the command line
//   QUELVANO_STANDIN_SLEEP_MS  how long to run before ending
//   QUELVANO_STANDIN_DONE      file created once the sleep is over
//   QUELVANO_STANDIN_EXIT      the exit code
//   QUELVANO_STANDIN_RUN       a program run first, as mintty runs the one after "-e", on the words that
//                              follow that one; the terminal waits for it
#include "support/CygwinWords.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string variable(const char* name) {
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The words after "-e PROGRAM", as the runtime would read them, go to the program as their own raw text.
void runAfterTerminal(const std::string& program) {
    const std::vector<std::string> raw = quelvano::cygwin_words::rawWords(GetCommandLineA());
    std::string line = "\"" + program + "\"";
    bool after = false;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (after)
            line += " " + raw[i];
        else if (quelvano::cygwin_words::globify(raw[i]) == "-e") {
            after = true;
            ++i;
        }
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

int main() {
    if (const std::string record = variable("QUELVANO_STANDIN_RECORD"); !record.empty())
        writeFile(record, GetCommandLineA());
    if (const std::string program = variable("QUELVANO_STANDIN_RUN"); !program.empty())
        runAfterTerminal(program);
    if (const std::string sleep = variable("QUELVANO_STANDIN_SLEEP_MS"); !sleep.empty())
        Sleep(static_cast<DWORD>(std::strtoul(sleep.c_str(), nullptr, 10)));
    if (const std::string done = variable("QUELVANO_STANDIN_DONE"); !done.empty())
        writeFile(done, "done");
    const std::string code = variable("QUELVANO_STANDIN_EXIT");
    return code.empty() ? 0 : std::atoi(code.c_str());
}
