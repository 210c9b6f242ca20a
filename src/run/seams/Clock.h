/*
 * Lets code ask for the current local time through a replaceable object.
 */
#pragma once

#include "model/DateTimeText.h"

namespace quelvano {

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() = 0;
};

} // namespace quelvano
