#pragma once

#include <functional>

namespace quelvano {

// Takes steps one after the other while there is more to do, never one inside another: a step whose
// answer comes at once calls back in here, and the loop already going takes the next step instead of
// recursing, so a run of many jobs answered at once does not grow the stack.
class StepLoop {
public:
    // True once this call's loop is over; false when it only left the work to a loop already going.
    bool run(const std::function<bool()>& more, const std::function<void()>& step) {
        if (m_going)
            return false;
        m_going = true;
        while (more())
            step();
        m_going = false;
        return true;
    }

private:
    bool m_going = false;
};

} // namespace quelvano
