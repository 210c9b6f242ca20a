#pragma once

#include "run/seams/Clock.h"

namespace quelvano {

// Local wall-clock time.
class SystemClock : public Clock {
public:
    LocalDateTime now() override;
};

} // namespace quelvano
