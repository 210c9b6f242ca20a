#pragma once

#include "run/seams/AwakeRequest.h"

namespace quelvano {

// Keeps Windows from sleeping while jobs copy: SetThreadExecutionState, which lasts until this thread
// says otherwise or ends.
class WinAwake : public AwakeRequest {
public:
    void hold() override;
    void release() override;

private:
    bool m_held = false;
};

} // namespace quelvano
