#include "StartingConsole.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace quelvano {
namespace {

// A standard stream, or the console it was pointed at: there the text goes as Unicode, since the
// console's own code page is usually the OEM one, where the ANSI "ç" and "ã" would show as other letters.
class ProgramOutput : public OutputSink {
public:
    explicit ProgramOutput(std::FILE* stream)
        : m_stream(stream) {}

    void useConsole(HANDLE console) { m_console = console; }

    void write(std::string_view text) override {
        if (!m_console) {
            std::fwrite(text.data(), 1, text.size(), m_stream);
            std::fflush(m_stream);
            return;
        }
        const int length = static_cast<int>(text.size());
        std::wstring wide(
            static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
        DWORD written = 0;
        WriteConsoleW(m_console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }

private:
    std::FILE* m_stream;
    HANDLE m_console = nullptr;
};

ProgramOutput& programOutput() {
    static ProgramOutput output(stdout);
    return output;
}

ProgramOutput& programErrors() {
    static ProgramOutput errors(stderr);
    return errors;
}

bool isRedirected(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Whether a handle that was not redirected is taken over: it goes nowhere, or to a console.
bool isTakenOver(HANDLE handle) {
    DWORD mode = 0;
    return !handle || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR ||
           GetConsoleMode(handle, &mode);
}

void pointAtConsole(DWORD which, FILE* stream, ProgramOutput& out) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    // The programs this one starts inherit the standard handles; the C runtime's streams are its own.
    SetStdHandle(which, console);
    std::freopen("CONOUT$", "w", stream);
    out.useConsole(console);
}

} // namespace

void writeToStartingConsole() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if ((isRedirected(output) && isRedirected(errors)) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!isRedirected(output) && isTakenOver(output))
        pointAtConsole(STD_OUTPUT_HANDLE, stdout, programOutput());
    if (!isRedirected(errors) && isTakenOver(errors))
        pointAtConsole(STD_ERROR_HANDLE, stderr, programErrors());
}

OutputSink& standardOutput() {
    return programOutput();
}

OutputSink& standardErrors() {
    return programErrors();
}

} // namespace quelvano
