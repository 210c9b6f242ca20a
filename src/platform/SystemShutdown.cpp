#include "SystemShutdown.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QProcess>
#include <QStringList>
#endif

namespace quelvano {

void SystemShutdown::requestShutdown() {
#ifdef _WIN32
    WinExec("shutdown -t 10 -s", SW_SHOWNORMAL);
#else
    // Detached, so nothing waits for it and it outlives the program; the 10 seconds leave time to close.
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 10 && { systemctl poweroff || shutdown -P now; }")});
#endif
}

} // namespace quelvano
