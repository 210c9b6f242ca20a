#include "QtOutputRunner.h"

#include "ParameterWords.h"
#include "ProcessEndOnce.h"

#include <QProcess>
#include <memory>
#include <utility>

namespace quelvano {
namespace {

void append(std::string& text, const QByteArray& bytes) {
    text.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QtOutputRunner::QtOutputRunner(QObject* parent)
    : QObject(parent) {}

QtOutputRunner::~QtOutputRunner() {
    endStartedProcesses(*this);
}

void QtOutputRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                         std::function<void(CapturedRun)> onEnd) {
    if (program.empty()) {
        onEnd(CapturedRun{});
        return;
    }

    auto* process = new QProcess(this);
    setExactWords(*process, program, arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);

    struct State {
        CapturedRun run{true, 0, {}, {}};
        std::function<void(CapturedRun)> onEnd;
    };
    auto state = std::make_shared<State>();
    state->onEnd = std::move(onEnd);

    connect(process, &QProcess::readyReadStandardOutput, this,
            [process, state] { append(state->run.output, process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, this,
            [process, state] { append(state->run.errors, process->readAllStandardError()); });
    reportEndOnce(
        *process, *this,
        [process, state](int exitCode) {
            // What the last read notification did not bring yet.
            append(state->run.output, process->readAllStandardOutput());
            append(state->run.errors, process->readAllStandardError());
            state->run.exitCode = exitCode;
            state->onEnd(std::move(state->run));
        },
        [state] { state->onEnd(CapturedRun{}); });
    process->start();
}

} // namespace quelvano
