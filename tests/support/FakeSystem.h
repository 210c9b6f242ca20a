#pragma once

#include "run/Clock.h"
#include "run/ShutdownRequest.h"

namespace quelvano::test {

// Always tells the moment it was set to.
class FixedClock : public Clock {
public:
    FixedClock() = default;
    explicit FixedClock(LocalDateTime at)
        : moment(at) {}

    LocalDateTime now() override { return moment; }

    LocalDateTime moment{2015, 1, 20, 14, 3, 22};
};

// Counts shutdown requests; nothing under test may reach the real one.
class CountingShutdown : public ShutdownRequest {
public:
    void requestShutdown() override { ++requests; }

    int requests = 0;
};

} // namespace quelvano::test
