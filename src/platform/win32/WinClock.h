#pragma once

#include "run/seams/Clock.h"

namespace quelvano {

// The local time as Windows keeps it.
class WinClock : public Clock {
public:
    LocalDateTime now() override;
};

} // namespace quelvano
