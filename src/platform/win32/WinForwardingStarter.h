#pragma once

#include "run/ProcessStarter.h"

#include <map>
#include <memory>
#include <windows.h>

namespace quelvano {

// Starts a job's rsync with no window, its output going straight to this program's standard output and
// error, its input from NUL. Its end is heard by a wait on the process handle that posts to a message-only
// window of the creating thread, so it is reported by that thread's message loop. Programs still running
// when the starter goes are ended: a run cut short leaves no copy going on behind it.
class WinForwardingStarter : public ProcessStarter {
public:
    WinForwardingStarter();
    ~WinForwardingStarter() override;

    WinForwardingStarter(const WinForwardingStarter&) = delete;
    WinForwardingStarter& operator=(const WinForwardingStarter&) = delete;

    // The job's rsync itself runs: the terminal and the title are not needed. The command line is rsync
    // in double quotes, a blank and its words, each quoted as the Cygwin runtime reads it back.
    void start(const std::string& terminal, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;

    // Started programs whose end has not been reported yet.
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK processEnded(void* context, BOOLEAN timedOut);
    void finish(unsigned id);

    HWND m_messageWindow = nullptr;
    std::map<unsigned, std::unique_ptr<Pending>> m_pending;
    unsigned m_nextId = 1;
};

} // namespace quelvano
