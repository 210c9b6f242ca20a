#pragma once

#include "run/OutputRunner.h"

#include <map>
#include <memory>
#include <windows.h>

namespace quelvano {

// Runs a program with no window, its standard output and standard error on two pipes and its input from
// NUL. One thread per pipe reads as the program writes, so that it never waits on a full pipe, and a
// third waits for its end; the last of the three posts to a message-only window of the creating thread,
// so the end is reported by that thread's message loop (the window's, or a test's).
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
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Capture;
    struct Pending {
        std::shared_ptr<Capture> capture;
        std::function<void(CapturedRun)> onEnd;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void finish(unsigned id);

    HWND m_messageWindow = nullptr;
    std::map<unsigned, Pending> m_pending;
    unsigned m_nextId = 1;
};

} // namespace quelvano
