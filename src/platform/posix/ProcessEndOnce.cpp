#include "ProcessEndOnce.h"

#include <memory>
#include <utility>

namespace quelvano {

void reportEndOnce(QProcess& process, const QObject& context, std::function<void(int exitCode)> finished,
                   std::function<void()> failedToStart) {
    auto reported = std::make_shared<bool>(false);
    QObject::connect(&process, &QProcess::finished, &context,
                     [process = &process, reported,
                      finished = std::move(finished)](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (!std::exchange(*reported, true))
                             finished(status == QProcess::NormalExit ? exitCode : -1);
                     });
    QObject::connect(&process, &QProcess::errorOccurred, &context,
                     [process = &process, reported,
                      failedToStart = std::move(failedToStart)](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         if (!std::exchange(*reported, true))
                             failedToStart();
                     });
}

void endStartedProcesses(QObject& owner) {
    for (QProcess* process : owner.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(&owner);
        process->kill();
        process->waitForFinished();
    }
}

} // namespace quelvano
