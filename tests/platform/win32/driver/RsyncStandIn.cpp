// Stands in for rsync where the window checks a job with a dry run. Driven by environment variables:
//   QUELVANO_RSYNC_RECORD  file to which the command line is appended, exactly as Windows passed it,
//                          one line per start
//   QUELVANO_RSYNC_OUTPUT  text written to standard output: the items the dry run would still change
//   QUELVANO_RSYNC_ERRORS  text written to standard error
//   QUELVANO_RSYNC_EXIT    the exit code
// Asked for its version, it answers as rsync does.
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

std::string variable(const char* name) {
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void appendToFile(const std::string& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void writeTo(DWORD channel, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(channel), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

int main() {
    // The program asks what it runs when rsync leaves no log of its own: it answers as rsync does, and the
    // question is not one of the runs a test looks at.
    // The program quotes each word for the Cygwin runtime: '--version'.
    if (const std::string line = GetCommandLineA();
        line.ends_with(" --version") || line.ends_with(" '--version'")) {
        writeTo(STD_OUTPUT_HANDLE, "rsync  version 3.2.7  protocol version 31\n");
        return 0;
    }
    if (const std::string record = variable("QUELVANO_RSYNC_RECORD"); !record.empty())
        appendToFile(record, std::string(GetCommandLineA()) + '\n');
    writeTo(STD_OUTPUT_HANDLE, variable("QUELVANO_RSYNC_OUTPUT"));
    writeTo(STD_ERROR_HANDLE, variable("QUELVANO_RSYNC_ERRORS"));
    const std::string code = variable("QUELVANO_RSYNC_EXIT");
    return code.empty() ? 0 : std::atoi(code.c_str());
}
