#pragma once

#include "run/ProcessStarter.h"

#include <map>
#include <memory>
#include <windows.h>

namespace quelvano {

// Starts the terminal through the shell with mintty's parameter text for the job, written from its words
// here and nowhere else, and hears of its end without polling: a wait registered on
// the process handle posts to a message-only window of the creating thread, so the end is reported
// by that thread's message loop (the window's, or a test's).
class WinProcessStarter : public ProcessStarter {
public:
    // owner: the window that owns the started program's window and any error box the shell shows.
    explicit WinProcessStarter(HWND owner = nullptr);
    ~WinProcessStarter() override;

    WinProcessStarter(const WinProcessStarter&) = delete;
    WinProcessStarter& operator=(const WinProcessStarter&) = delete;

    // The window exists only after the starter it is given: it names itself here once created.
    void setOwner(HWND owner) { m_owner = owner; }

    void start(const std::string& program, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;

    // Started processes whose end has not been reported yet.
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK processEnded(void* context, BOOLEAN timedOut);
    void finish(unsigned id);

    HWND m_owner;
    HWND m_messageWindow = nullptr;
    std::map<unsigned, std::unique_ptr<Pending>> m_pending;
    unsigned m_nextId = 1;
};

} // namespace quelvano
