#include "WinForwardingStarter.h"

#include "MessageWindow.h"
#include "run/CygwinCommandLine.h"

#include <vector>

namespace quelvano {
namespace {

constexpr UINT kProcessEndedMessage = WM_APP + 1;
constexpr const char* kWindowClass = "QuelvanoForwardedEnd";
constexpr const char* kStarterProperty = "QuelvanoForwardingStarter";

// An exception status, the way a crashed Windows program ends; programs' own codes stay below it.
bool isExceptionStatus(DWORD code) {
    return (code & 0xC0000000u) == 0xC0000000u;
}

// An inheritable copy of one of this program's standard handles, or NUL where it has none (a start by
// Task Scheduler with nothing redirected).
HANDLE inheritableStandard(DWORD which, DWORD access) {
    SECURITY_ATTRIBUTES inherit{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    const HANDLE own = which == STD_INPUT_HANDLE ? nullptr : GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return copy;
    copy = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    return copy == INVALID_HANDLE_VALUE ? nullptr : copy;
}

// Starts the program with the three handles as its standard ones, and only those inherited. With a
// console of its own, this program shares it with rsync; without one, rsync gets none either, rather
// than a console window of its own.
bool createProcess(std::string commandLine, HANDLE (&handles)[3], PROCESS_INFORMATION& started) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return false;
    bool ok = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                        sizeof handles, nullptr, nullptr);
    if (ok) {
        STARTUPINFOEXA info{};
        info.StartupInfo.cb = sizeof info;
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = handles[0];
        info.StartupInfo.hStdOutput = handles[1];
        info.StartupInfo.hStdError = handles[2];
        info.lpAttributeList = attributes;
        const DWORD console = GetConsoleWindow() ? 0 : CREATE_NO_WINDOW;
        ok = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                            console | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &info.StartupInfo,
                            &started);
    }
    DeleteProcThreadAttributeList(attributes);
    return ok;
}

} // namespace

struct WinForwardingStarter::Pending {
    HWND messageWindow = nullptr;
    unsigned id = 0;
    HANDLE process = nullptr;
    HANDLE wait = nullptr;
    std::function<void(ProcessOutcome)> onEnd;
};

WinForwardingStarter::WinForwardingStarter()
    : m_messageWindow(
          createMessageWindow(kWindowClass, &WinForwardingStarter::windowProc, kStarterProperty, this)) {}

WinForwardingStarter::~WinForwardingStarter() {
    for (auto& [id, pending] : m_pending) {
        if (pending->wait)
            UnregisterWaitEx(pending->wait, INVALID_HANDLE_VALUE);
        TerminateProcess(pending->process, 1);
        CloseHandle(pending->process);
    }
    // Ends posted messages that were not dispatched yet together with the window.
    RemovePropA(m_messageWindow, kStarterProperty);
    DestroyWindow(m_messageWindow);
}

void WinForwardingStarter::start(const std::string& /*terminal*/, const JobCommand& job,
                                 std::function<void(ProcessOutcome)> onEnd) {
    const std::string& program = job.program;
    const DWORD attributes = program.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        onEnd({false, 0, rsyncNotFound(program)});
        return;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        onEnd({false, 0, rsyncNotExecutable(program)});
        return;
    }

    HANDLE handles[3] = {inheritableStandard(STD_INPUT_HANDLE, GENERIC_READ),
                         inheritableStandard(STD_OUTPUT_HANDLE, GENERIC_WRITE),
                         inheritableStandard(STD_ERROR_HANDLE, GENERIC_WRITE)};
    PROCESS_INFORMATION started{};
    const bool ok = handles[0] && handles[1] && handles[2] &&
                    createProcess('"' + program + "\" " + quotedWords(job.arguments()), handles, started);
    for (HANDLE handle : handles)
        if (handle)
            CloseHandle(handle);
    if (!ok) {
        onEnd({false, 0, rsyncNotExecutable(program)});
        return;
    }
    CloseHandle(started.hThread);

    auto pending = std::make_unique<Pending>();
    pending->messageWindow = m_messageWindow;
    pending->id = m_nextId++;
    pending->process = started.hProcess;
    pending->onEnd = std::move(onEnd);
    Pending* raw = pending.get();
    m_pending.emplace(raw->id, std::move(pending));
    if (!RegisterWaitForSingleObject(&raw->wait, raw->process, &WinForwardingStarter::processEnded, raw,
                                     INFINITE, WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
        // Not heard of again: ended and told as a failed start rather than awaited for ever.
        TerminateProcess(raw->process, 1);
        raw->wait = nullptr;
        PostMessageA(m_messageWindow, kProcessEndedMessage, raw->id, 0);
    }
}

void CALLBACK WinForwardingStarter::processEnded(void* context, BOOLEAN /*timedOut*/) {
    const auto* pending = static_cast<const Pending*>(context);
    PostMessageA(pending->messageWindow, kProcessEndedMessage, pending->id, 0);
}

LRESULT CALLBACK WinForwardingStarter::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProcessEndedMessage) {
        auto* starter = static_cast<WinForwardingStarter*>(GetPropA(window, kStarterProperty));
        if (starter)
            starter->finish(static_cast<unsigned>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WinForwardingStarter::finish(unsigned id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    std::unique_ptr<Pending> pending = std::move(found->second);
    m_pending.erase(found);

    if (pending->wait)
        UnregisterWaitEx(pending->wait, INVALID_HANDLE_VALUE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(pending->process, &code);
    CloseHandle(pending->process);
    pending->onEnd({true, !known || isExceptionStatus(code) ? -1 : static_cast<int>(code)});
}

} // namespace quelvano
