#include "QtForwardingStarter.h"

#include "ParameterWords.h"
#include "ProcessEndOnce.h"
#include "StartFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <utility>

namespace quelvano {

QtForwardingStarter::QtForwardingStarter(QObject* parent)
    : QObject(parent) {}

QtForwardingStarter::~QtForwardingStarter() {
    endStartedProcesses(*this);
}

void QtForwardingStarter::start(const std::string& /*terminal*/, const JobCommand& job,
                                std::function<void(ProcessOutcome)> onEnd) {
    const std::string& program = job.program;
    // A bare name is looked for on PATH when the start fails; a path must name a program.
    if (program.find('/') != std::string::npos) {
        const QFileInfo chosen(QFile::decodeName(program.c_str()));
        if (!chosen.exists()) {
            onEnd({false, 0, rsyncNotFound(program)});
            return;
        }
        if (chosen.isDir() || !chosen.isExecutable()) {
            onEnd({false, 0, rsyncNotExecutable(program)});
            return;
        }
    } else if (program.empty()) {
        onEnd({false, 0, rsyncNotFound(program)});
        return;
    }

    auto* process = new QProcess(this);
    setExactWords(*process, program, job.arguments());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    auto report = std::make_shared<std::function<void(ProcessOutcome)>>(std::move(onEnd));
    reportEndOnce(
        *process, *this,
        [report](int exitCode) {
            (*report)({true, exitCode});
        },
        [report, process] {
            (*report)({false, 0, rsyncNotStarted(systemReason(*process))});
        });
    process->start();
}

} // namespace quelvano
