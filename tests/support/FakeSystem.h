#pragma once

#include "run/Clock.h"
#include "run/ShutdownRequest.h"

#include <functional>
#include <string>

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

// Counts shutdown requests and withdrawals; nothing under test may reach the real one. Refuses each
// request with `refusal` when that is set.
class CountingShutdown : public ShutdownRequest {
public:
    void requestShutdown(std::function<void(const std::string& reason)> refused) override {
        ++requests;
        if (!refusal.empty())
            refused(refusal);
    }
    void cancelShutdown() override { ++cancels; }

    int requests = 0;
    int cancels = 0;
    std::string refusal;
};

} // namespace quelvano::test
