#pragma once

#include "run/seams/ShutdownRequest.h"

#include <QObject>
#include <QStringList>

namespace quelvano {

// The one place that asks the real system to power off: through logind, with systemctl.
class SystemShutdown : public QObject, public ShutdownRequest {
    Q_OBJECT

public:
    // Tests give their own command: nothing under test may reach the real one.
    explicit SystemShutdown(QStringList command = {QStringLiteral("systemctl"), QStringLiteral("poweroff")},
                            QObject* parent = nullptr);

    void requestShutdown(std::function<void(const std::string& reason)> refused) override;
    // The request goes to the system only once the countdown has run out, so there is nothing to withdraw.
    void cancelShutdown() override {}

private:
    QStringList m_command;
};

} // namespace quelvano
