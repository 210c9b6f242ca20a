#include "WinProcessStarter.h"

#include "MessageWindow.h"

#include <shellapi.h>
#include <stdexcept>

namespace quelvano {
namespace {

constexpr UINT kProcessEndedMessage = WM_APP + 1;
constexpr const char* kWindowClass = "QuelvanoProcessEnd";
constexpr const char* kStarterProperty = "QuelvanoProcessStarter";

} // namespace

struct WinProcessStarter::Pending {
    HWND messageWindow = nullptr;
    unsigned id = 0;
    HANDLE process = nullptr;
    HANDLE wait = nullptr;
    std::function<void(ProcessOutcome)> onEnd;
};

WinProcessStarter::WinProcessStarter(HWND owner)
    : m_owner(owner)
    , m_messageWindow(
          createMessageWindow(kWindowClass, &WinProcessStarter::windowProc, kStarterProperty, this)) {}

WinProcessStarter::~WinProcessStarter() {
    for (auto& [id, pending] : m_pending) {
        if (pending->wait)
            UnregisterWaitEx(pending->wait, INVALID_HANDLE_VALUE);
        if (pending->process)
            CloseHandle(pending->process);
    }
    // Ends posted messages that were not dispatched yet together with the window.
    RemovePropA(m_messageWindow, kStarterProperty);
    DestroyWindow(m_messageWindow);
}

void WinProcessStarter::start(const std::string& program, const JobCommand& job,
                              std::function<void(ProcessOutcome)> onEnd) {
    const std::string parameters = parameterText(job);
    // No SEE_MASK_FLAG_NO_UI: a failing start shows the system's own error box first.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = m_owner;
    info.lpVerb = nullptr;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (program.empty()) {
        onEnd(ProcessOutcome{false, 0, kNoTerminalSet});
        return;
    }
    if (!ShellExecuteExA(&info)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        onEnd(ProcessOutcome{false, 0, missing ? terminalNotFound(program) : terminalNotExecutable(program)});
        return;
    }

    auto pending = std::make_unique<Pending>();
    pending->messageWindow = m_messageWindow;
    pending->id = m_nextId++;
    pending->process = info.hProcess;
    pending->onEnd = std::move(onEnd);
    Pending* raw = pending.get();
    m_pending.emplace(raw->id, std::move(pending));

    // The shell may hand the file to a program already running and give no process: nothing to wait for.
    if (!raw->process ||
        !RegisterWaitForSingleObject(&raw->wait, raw->process, &WinProcessStarter::processEnded, raw,
                                     INFINITE, WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
        raw->wait = nullptr;
        PostMessageA(m_messageWindow, kProcessEndedMessage, raw->id, 0);
    }
}

void CALLBACK WinProcessStarter::processEnded(void* context, BOOLEAN /*timedOut*/) {
    const auto* pending = static_cast<const Pending*>(context);
    PostMessageA(pending->messageWindow, kProcessEndedMessage, pending->id, 0);
}

LRESULT CALLBACK WinProcessStarter::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProcessEndedMessage) {
        auto* starter = static_cast<WinProcessStarter*>(GetPropA(window, kStarterProperty));
        if (starter)
            starter->finish(static_cast<unsigned>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WinProcessStarter::finish(unsigned id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    std::unique_ptr<Pending> pending = std::move(found->second);
    m_pending.erase(found);

    if (pending->wait)
        UnregisterWaitEx(pending->wait, INVALID_HANDLE_VALUE);
    ProcessOutcome outcome{true, 0};
    if (pending->process) {
        DWORD code = 0;
        if (GetExitCodeProcess(pending->process, &code))
            outcome.exitCode = static_cast<int>(code);
        CloseHandle(pending->process);
    }
    pending->onEnd(outcome);
}

} // namespace quelvano
