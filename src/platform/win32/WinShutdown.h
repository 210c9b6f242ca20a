#pragma once

#include "run/seams/ShutdownRequest.h"

#include <functional>
#include <string>

namespace quelvano {

inline constexpr const char* kShutdownCommand = "shutdown -t 10 -s";
inline constexpr const char* kShutdownAbortCommand = "shutdown -a";

// Starts a command line in a normal visible window and does not wait for it; false when it cannot start.
bool startCommandLine(const std::string& commandLine);

// Asks Windows to shut down in 10 seconds through its shutdown command, and withdraws the request with
// the same command. Only its own request is withdrawn: "shutdown -a" would also cancel a shutdown someone
// else scheduled, so it runs only after a request of this program started.
class WinShutdown : public ShutdownRequest {
public:
    using CommandRunner = std::function<bool(const std::string& commandLine)>;

    // Tests give their own runner: nothing under test may reach the real command.
    explicit WinShutdown(CommandRunner runner = startCommandLine);

    void requestShutdown(std::function<void(const std::string& reason)> refused) override;
    void cancelShutdown() override;

private:
    CommandRunner m_runner;
    bool m_requested = false;
};

} // namespace quelvano
