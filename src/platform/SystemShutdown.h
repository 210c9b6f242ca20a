#pragma once

#include "run/ShutdownRequest.h"

namespace quelvano {

// The one place that asks the real system to power off.
class SystemShutdown : public ShutdownRequest {
public:
    void requestShutdown() override;
};

} // namespace quelvano
