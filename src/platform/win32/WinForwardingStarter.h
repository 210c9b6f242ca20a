#pragma once

#include "WinProcessWatch.h"
#include "run/seams/ProcessStarter.h"

namespace quelvano {

// Starts a job's rsync with no window, its output going straight to this program's standard output and
// error, its input from NUL. Its end is reported by the creating thread's message loop (see
// WinProcessWatch). Programs still running when the starter goes are ended: a run cut short leaves no copy
// going on behind it.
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
    std::size_t pendingCount() const { return m_watch.pendingCount(); }

private:
    WinProcessWatch m_watch{WinProcessWatch::Running::Ended};
};

} // namespace quelvano
