#include "SystemShutdown.h"

#include <QProcess>
#include <QStringList>

namespace quelvano {

void SystemShutdown::requestShutdown() {
    // Detached, so nothing waits for it and it outlives the program; the 10 seconds leave time to close.
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 10 && { systemctl poweroff || shutdown -P now; }")});
}

} // namespace quelvano
