#pragma once

#include "run/seams/Notifier.h"

namespace quelvano {

// The desktop's notification service (org.freedesktop.Notifications) on the user's session bus. A run
// from cron has no bus address of its own; the session's bus is then looked for where systemd puts it,
// $XDG_RUNTIME_DIR/bus or /run/user/UID/bus. Without a bus or a service, or
// when either keeps silent for two seconds, nothing is shown and the run goes on.
class DesktopNotifier : public Notifier {
public:
    void notify(const std::string& summary, const std::string& body, bool problem) override;
};

} // namespace quelvano
