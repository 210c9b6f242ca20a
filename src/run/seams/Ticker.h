#pragma once

#include <functional>

namespace quelvano {

// Calls back from the event loop at a steady pace until stopped; tests tick by hand.
class Ticker {
public:
    virtual ~Ticker() = default;

    // Replaces any earlier callback.
    virtual void start(int milliseconds, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

} // namespace quelvano
