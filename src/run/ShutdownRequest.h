#pragma once

namespace quelvano {

// Asks the system to shut down shortly, without waiting. Tests replace it: nothing under test
// may ever reach the real one.
class ShutdownRequest {
public:
    virtual ~ShutdownRequest() = default;
    virtual void requestShutdown() = 0;
};

} // namespace quelvano
