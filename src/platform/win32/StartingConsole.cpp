#include "StartingConsole.h"

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <windows.h>

namespace quelvano {
namespace {

// Writes a stream's text to the console as Unicode, a line at a time: the console's own code page is
// usually the OEM one, where the ANSI "ç" and "ã" would show as other letters.
class ConsoleWriter : public std::streambuf {
public:
    explicit ConsoleWriter(HANDLE console)
        : m_console(console) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        m_line += traits_type::to_char_type(c);
        if (c == '\n')
            sync();
        return c;
    }

    int sync() override {
        if (m_line.empty())
            return 0;
        const int length = static_cast<int>(m_line.size());
        std::wstring wide(
            static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, m_line.data(), length, nullptr, 0)),
            L'\0');
        MultiByteToWideChar(CP_ACP, 0, m_line.data(), length, wide.data(), static_cast<int>(wide.size()));
        DWORD written = 0;
        WriteConsoleW(m_console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        m_line.clear();
        return 0;
    }

private:
    HANDLE m_console;
    std::string m_line;
};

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

void pointAtConsole(DWORD which, FILE* stream, std::ostream& out) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    // The programs this one starts inherit the standard handles; the C runtime's streams are its own.
    SetStdHandle(which, console);
    std::freopen("CONOUT$", "w", stream);
    // Kept to the program's very end, when the stream is flushed for the last time.
    out.rdbuf(new ConsoleWriter(console));
    out.clear();
}

} // namespace

void writeToStartingConsole() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if ((isRedirected(output) && isRedirected(errors)) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!isRedirected(output) && isTakenOver(output))
        pointAtConsole(STD_OUTPUT_HANDLE, stdout, std::cout);
    if (!isRedirected(errors) && isTakenOver(errors))
        pointAtConsole(STD_ERROR_HANDLE, stderr, std::cerr);
}

} // namespace quelvano
