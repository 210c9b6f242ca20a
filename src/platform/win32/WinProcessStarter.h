#pragma once

#include "WinProcessWatch.h"
#include "run/seams/ProcessStarter.h"

#include <windows.h>

namespace quelvano {

// Starts the terminal through the shell with mintty's parameter text for the job, written from its words
// here and nowhere else. Its end is reported by the creating thread's message loop (see WinProcessWatch);
// a terminal still open when the starter goes is left open.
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
    std::size_t pendingCount() const { return m_watch.pendingCount(); }

private:
    HWND m_owner;
    WinProcessWatch m_watch{WinProcessWatch::Running::LeftRunning};
};

} // namespace quelvano
