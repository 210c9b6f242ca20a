/*
 * Gives the Windows tests their surroundings: a message loop with a time limit, scratch folders,
 * whole-file reading and writing, CPU time, environment variables and links. ScratchFolder and
 * ScopedVariable make their change in the constructor and undo it in the destructor, so their
 * scope sets how long it lasts. The link functions turn on unixNameOf(), which finds a name only
 * under Wine; there the work goes to Unix programs through runUnix(), and elsewhere links are made
 * by the Windows API.
 */
#include "WindowsTestSupport.h"

#include "platform/win32/WinProgramPath.h"

#include <vector>

namespace quelvano::wintest {

// done() is asked before the clock is looked at, so a condition that already holds succeeds even
// with a timeout of 0, and one that comes true during the last wait still counts.
bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        MSG message;
        // The queue is emptied before the next wait, because MsgWaitForMultipleObjects wakes for
        // new input and not for messages it has already reported.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

std::string programFolder() {
    const std::string path = runningProgramPath();
    return path.substr(0, path.find_last_of('\\'));
}

ScratchFolder::ScratchFolder(const std::string& name) {
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so the name follows directly. The process id
    // keeps two runs at the same time apart; within one process each test needs its own name.
    m_path = std::string(temp, length) + "quelvano-" + name + '-' + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(m_path.c_str(), nullptr);
}

// Clears one level only: RemoveDirectoryA takes just empty folders, so a test that fills a
// subfolder has to empty it first.
ScratchFolder::~ScratchFolder() {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = file(name);
            // DeleteFileA refuses a read-only file, so the attributes are reset first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryA(path.c_str());
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        // Closed before the folder is removed, as an open search keeps the folder in use.
        FindClose(search);
    }
    RemoveDirectoryA(m_path.c_str());
}

std::optional<std::string> readFile(const std::string& path) {
    // Sharing for writing lets a file be read while another handle still has it open to write.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the file. An empty file thus gives an empty
    // string, while one that cannot be opened gives nullopt.
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        bytes.append(buffer.data(), got);
    CloseHandle(file);
    return bytes;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The count is compared with the full size, so a partial write is reported as a failure.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool fileExists(const std::string& path) {
    // Holds for a folder as well as for a file.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

double processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // Joins the two 32-bit halves into one count; 12,500,000 steps in all make 1.25 seconds. The
    // sum covers the process's threads together, so it can grow faster than the clock.
    auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond steps.
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value)
    : m_name(name) {
    char old[4096];
    const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    if (length > 0 && length < sizeof old)
        m_old = std::string(old, length);
    SetEnvironmentVariableA(name, value.c_str());
}

ScopedVariable::~ScopedVariable() {
    // A null value removes the variable, which is how one that was not set before is restored.
    SetEnvironmentVariableA(m_name.c_str(), m_old ? m_old->c_str() : nullptr);
}

namespace {

// Wine's own name for a Windows path on the Unix side; none on Windows.
std::optional<std::string> unixNameOf(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because Windows' kernel32 has no such export, and a program linked to
    // it would not start there.
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(found));
    if (!unixName)
        return std::nullopt;
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (!name)
        return std::nullopt;
    std::string result = name;
    // Wine allocates the name on the process heap and leaves freeing it to the caller, hence the
    // copy first.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a Unix program, as Wine starts one given by its Unix path; its words are split as Windows splits them.
void runUnix(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    // The program is the text up to the first space, so "/bin/ln -s ..." starts Z:/bin/ln, Z:
    // being Wine's usual drive for the Unix root. Its own path can therefore hold no space.
    const std::string program = "Z:" + commandLine.substr(0, commandLine.find(' '));
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

bool underWine() {
    return unixNameOf("C:\\").has_value();
}

void makeLink(const std::string& target, const std::string& at, bool folder) {
    if (underWine()) {
        // The quotes keep a path with spaces as one argument.
        runUnix("/bin/ln -s \"" + unixNameOf(target).value_or("") + "\" \"" + unixNameOf(at).value_or("") +
                "\"");
        // Wine cannot wait for a Unix program: the link is looked for until it is there.
        WIN32_FIND_DATAA found{};
        // Waits at most 200 times 50 ms, about 10 seconds, and then returns without reporting an
        // error.
        for (int tries = 0; tries < 200; ++tries) {
            const HANDLE search = FindFirstFileA(at.c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                return;
            }
            Sleep(50);
        }
        return;
    }
    CreateSymbolicLinkA(at.c_str(), target.c_str(),
                        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
}

void removeLinkedFolder(const std::string& folder) {
    // Without a Unix name nothing is run.
    if (const auto unixFolder = unixNameOf(folder))
        runUnix("/bin/rm -rf \"" + *unixFolder + "\"");
}

} // namespace quelvano::wintest
