#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <windows.h>

namespace quelvano {

// Processes started by one thread, each watched until its end, which that thread's message loop (the
// window's, or a test's) reports once, never from inside watch(): a wait registered on the process handle
// posts to a message-only window of the thread. An end may have further parts done on other threads, such
// as reading the process's output to its end; it is reported once they are all done too.
class WinProcessWatch {
public:
    // The exit code, where the system could tell it.
    using EndHandler = std::function<void(std::optional<DWORD> exitCode)>;
    // Safe from any thread, also once the watch is gone; called once per further part.
    using PartDone = std::function<void()>;

    // What becomes of processes still running when the watch goes, or whose end cannot be waited for.
    enum class Running { LeftRunning, Ended };

    explicit WinProcessWatch(Running running);
    // Ends not reported yet never are.
    ~WinProcessWatch();

    WinProcessWatch(const WinProcessWatch&) = delete;
    WinProcessWatch& operator=(const WinProcessWatch&) = delete;

    // Takes the process handle; without one (a start handed to a program already running) there is
    // nothing to wait for and the end follows at once.
    unsigned watch(HANDLE process, EndHandler onEnd, int furtherParts = 0);
    PartDone partDone(unsigned id) const;
    // The end is not reported: the process is let go of as if the watch were gone.
    void abandon(unsigned id);

    // Processes whose end has not been reported yet.
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Process;
    struct Pending;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK processEnded(void* context, BOOLEAN timedOut);
    void stopWatching(Pending& pending) const;
    void finish(unsigned id);

    Running m_running;
    HWND m_messageWindow = nullptr;
    std::map<unsigned, Pending> m_pending;
    unsigned m_nextId = 1;
};

// An exception status, the way a crashed Windows program ends; programs' own codes stay below it.
inline bool isExceptionStatus(DWORD code) {
    return (code & 0xC0000000u) == 0xC0000000u;
}

} // namespace quelvano
