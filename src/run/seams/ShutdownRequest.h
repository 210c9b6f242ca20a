#pragma once

#include <functional>
#include <string>

namespace quelvano {

// Asks the system to shut down, without waiting. Tests replace it: nothing under test may ever reach
// the real one.
class ShutdownRequest {
public:
    virtual ~ShutdownRequest() = default;

    // A request the system refuses, or that cannot even be made, is told to `refused` with the reason:
    // at once, or later from the event loop. A request the system takes is never reported.
    virtual void requestShutdown(std::function<void(const std::string& reason)> refused) = 0;

    // Withdraws a request the system may still hold; does nothing where there is none.
    virtual void cancelShutdown() = 0;
};

} // namespace quelvano
