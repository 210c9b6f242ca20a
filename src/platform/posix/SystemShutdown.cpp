#include "SystemShutdown.h"

#include <QProcess>
#include <memory>
#include <utility>

namespace quelvano {

SystemShutdown::SystemShutdown(QStringList command, QObject* parent)
    : QObject(parent)
    , m_command(std::move(command)) {}

// A refusal is reported, never replaced by a harsher way to power off.
void SystemShutdown::requestShutdown(std::function<void(const std::string& reason)> refused) {
    auto* process = new QProcess(this);
    process->setProgram(m_command.value(0));
    process->setArguments(m_command.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QString shown = m_command.join(QLatin1Char(' '));
    auto report = std::make_shared<std::function<void(const std::string&)>>(std::move(refused));
    connect(process, &QProcess::finished, this,
            [process, report, shown](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                if (!*report || (status == QProcess::NormalExit && exitCode == 0))
                    return;
                QString reason = shown + QStringLiteral(" terminou com o código %1").arg(exitCode);
                const QString said = QString::fromLocal8Bit(process->readAll()).simplified();
                if (!said.isEmpty())
                    reason += QStringLiteral(": ") + said;
                std::exchange(*report, nullptr)(reason.toStdString());
            });
    connect(process, &QProcess::errorOccurred, this, [process, report, shown](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !*report)
            return;
        process->deleteLater();
        std::exchange(*report, nullptr)((shown + QStringLiteral(" não pôde ser iniciado")).toStdString());
    });
    process->start();
}

} // namespace quelvano
