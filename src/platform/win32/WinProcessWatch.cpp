#include "WinProcessWatch.h"

#include "MessageWindow.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace quelvano {
namespace {

constexpr UINT kProcessEndedMessage = WM_APP + 1;
constexpr const char* kWindowClass = "QuelvanoProcessEnd";
constexpr const char* kWatchProperty = "QuelvanoProcessWatch";

} // namespace

// Shared by the watch and the threads doing the parts of one end; the last of them to let go closes the
// process handle.
struct WinProcessWatch::Process {
    HWND messageWindow = nullptr;
    unsigned id = 0;
    HANDLE handle = nullptr;
    std::atomic<int> partsLeft{1};

    // Taken to post, and to withdraw: no message goes to a window that is being destroyed.
    std::mutex postLock;
    bool withdrawn = false;

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (handle)
            CloseHandle(handle);
    }

    // The last part done tells the watch's thread.
    void partDone() {
        if (partsLeft.fetch_sub(1) != 1)
            return;
        const std::lock_guard lock(postLock);
        if (!withdrawn)
            PostMessageA(messageWindow, kProcessEndedMessage, id, 0);
    }

    void withdraw() {
        const std::lock_guard lock(postLock);
        withdrawn = true;
    }
};

struct WinProcessWatch::Pending {
    std::shared_ptr<Process> process;
    HANDLE wait = nullptr;
    EndHandler onEnd;
};

WinProcessWatch::WinProcessWatch(Running running)
    : m_running(running)
    , m_messageWindow(createMessageWindow(kWindowClass, &WinProcessWatch::windowProc, kWatchProperty, this)) {
}

WinProcessWatch::~WinProcessWatch() {
    for (auto& [id, pending] : m_pending)
        stopWatching(pending);
    m_pending.clear();
    // Ends posted messages that were not dispatched yet together with the window.
    RemovePropA(m_messageWindow, kWatchProperty);
    DestroyWindow(m_messageWindow);
}

unsigned WinProcessWatch::watch(HANDLE process, EndHandler onEnd, int furtherParts) {
    auto shared = std::make_shared<Process>();
    shared->messageWindow = m_messageWindow;
    shared->id = m_nextId++;
    shared->handle = process;
    shared->partsLeft = furtherParts + 1;
    Pending& pending =
        m_pending.emplace(shared->id, Pending{shared, nullptr, std::move(onEnd)}).first->second;

    if (!process ||
        !RegisterWaitForSingleObject(&pending.wait, process, &WinProcessWatch::processEnded, shared.get(),
                                     INFINITE, WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
        pending.wait = nullptr;
        // Not heard of again: told as over rather than awaited for ever.
        if (process && m_running == Running::Ended)
            TerminateProcess(process, 1);
        shared->partDone();
    }
    return shared->id;
}

WinProcessWatch::PartDone WinProcessWatch::partDone(unsigned id) const {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return [] {
        };
    return [shared = found->second.process] {
        shared->partDone();
    };
}

void WinProcessWatch::abandon(unsigned id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    stopWatching(found->second);
    m_pending.erase(found);
}

void WinProcessWatch::stopWatching(Pending& pending) const {
    // Returns once a callback under way is over, so that it posts before the withdrawal or not at all.
    if (pending.wait)
        UnregisterWaitEx(std::exchange(pending.wait, nullptr), INVALID_HANDLE_VALUE);
    pending.process->withdraw();
    if (m_running == Running::Ended && pending.process->handle)
        TerminateProcess(pending.process->handle, 1);
}

void CALLBACK WinProcessWatch::processEnded(void* context, BOOLEAN /*timedOut*/) {
    static_cast<Process*>(context)->partDone();
}

LRESULT CALLBACK WinProcessWatch::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProcessEndedMessage) {
        auto* watch = static_cast<WinProcessWatch*>(GetPropA(window, kWatchProperty));
        if (watch)
            watch->finish(static_cast<unsigned>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WinProcessWatch::finish(unsigned id) {
    const auto found = m_pending.find(id);
    // The load pairs with each part's decrement: what the parts wrote before it is visible from here on.
    if (found == m_pending.end() || found->second.process->partsLeft.load() != 0)
        return;
    Pending pending = std::move(found->second);
    m_pending.erase(found);

    if (pending.wait)
        UnregisterWaitEx(pending.wait, INVALID_HANDLE_VALUE);
    std::optional<DWORD> exitCode;
    DWORD code = 0;
    if (pending.process->handle && GetExitCodeProcess(pending.process->handle, &code))
        exitCode = code;
    pending.process.reset();
    pending.onEnd(exitCode);
}

} // namespace quelvano
