#pragma once

#include "run/seams/Ticker.h"

#include <QTimer>

namespace quelvano {

class QtTicker : public Ticker {
public:
    void start(int milliseconds, std::function<void()> tick) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace quelvano
