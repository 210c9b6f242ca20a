#include "QtTicker.h"

namespace quelvano {

void QtTicker::start(int milliseconds, std::function<void()> tick) {
    m_tick = std::move(tick);
    m_timer.disconnect();
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_tick)
            m_tick();
    });
    m_timer.start(milliseconds);
}

void QtTicker::stop() {
    m_timer.stop();
    m_tick = nullptr;
}

} // namespace quelvano
