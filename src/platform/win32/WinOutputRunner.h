#pragma once

#include "WinProcessWatch.h"
#include "run/seams/OutputRunner.h"

namespace quelvano {

// Runs a program with no window, its standard output and standard error on two pipes and its input from
// NUL. One thread per pipe reads as the program writes, so that it never waits on a full pipe. The end,
// once the program is over and both pipes are read to their end, is reported by the creating thread's
// message loop (see WinProcessWatch).
// A process that ends with an exception status (0xC0000000 and up, such as an access violation) is
// reported as crashed, with code -1. Programs still running when the runner goes are ended.
class WinOutputRunner : public OutputRunner {
public:
    WinOutputRunner();
    ~WinOutputRunner() override;

    WinOutputRunner(const WinOutputRunner&) = delete;
    WinOutputRunner& operator=(const WinOutputRunner&) = delete;

    // The command line is the program in double quotes, a blank and its words, each quoted as the Cygwin
    // runtime reads it back.
    void run(const std::string& program, const std::vector<std::string>& arguments,
             std::function<void(CapturedRun)> onEnd) override;

    // The same with the text after the program as it is, for a program that reads its command line by
    // the C runtime's rules instead (this program itself, run by its tests).
    void runCommandLine(const std::string& program, const std::string& parameters,
                        std::function<void(CapturedRun)> onEnd);

    // Started programs whose end has not been reported yet.
    std::size_t pendingCount() const { return m_watch.pendingCount(); }

private:
    WinProcessWatch m_watch{WinProcessWatch::Running::Ended};
};

} // namespace quelvano
