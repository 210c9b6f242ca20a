#pragma once

#include "run/seams/AwakeRequest.h"

#include <QDBusUnixFileDescriptor>

namespace quelvano {

// Keeps the computer from sleeping through logind's inhibitor lock: the lock lasts while its file
// descriptor is open. Where there is no system bus or no logind, or
// either keeps silent for two seconds, nothing is held and the run goes on.
class LogindAwake : public AwakeRequest {
public:
    void hold() override;
    void release() override;

private:
    QDBusUnixFileDescriptor m_lock;
};

} // namespace quelvano
