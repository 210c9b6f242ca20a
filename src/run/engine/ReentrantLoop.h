#pragma once

#include <functional>

namespace quelvano {

// Takes steps while there is more to do. A step whose answer comes at once calls back in here; the loop in
// progress then takes the next step instead of recursing.
class ReentrantLoop {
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
