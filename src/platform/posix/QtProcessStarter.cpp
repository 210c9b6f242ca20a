#include "QtProcessStarter.h"

#include "ParameterWords.h"
#include "ProcessEndOnce.h"
#include "ShellCommand.h"
#include "StartFailure.h"
#include "TerminalForms.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <utility>

namespace quelvano {
namespace {

// The terminal is the user's window: when the program ends before it, it is left open to finish its
// work instead of being killed as QProcess would.
class TerminalProcess : public QProcess {
public:
    using QProcess::QProcess;

    ~TerminalProcess() override {
        disconnect();
        setProcessState(QProcess::NotRunning);
    }
};

// Each terminal takes the title and the job's program in words of its own.
TerminalStart startWords(const std::filesystem::path& terminal, const JobCommand& job) {
    std::vector<std::string> command{job.program};
    for (std::string& word : job.arguments())
        command.push_back(std::move(word));
    return terminalWords(terminal, job.title, command);
}

} // namespace

QtProcessStarter::QtProcessStarter(QObject* parent)
    : QObject(parent) {}

void QtProcessStarter::start(const std::string& program, const JobCommand& job,
                             std::function<void(ProcessOutcome)> onEnd) {
    if (program.empty()) {
        onEnd({false, 0, kNoTerminalSet});
        return;
    }
    const QFileInfo chosen(QFile::decodeName(program.c_str()));
    if (!chosen.exists()) {
        onEnd({false, 0, terminalNotFound(program)});
        return;
    }
    if (chosen.isDir() || !chosen.isExecutable()) {
        onEnd({false, 0, terminalNotExecutable(program)});
        return;
    }

    const std::filesystem::path terminal = realTerminal(program);
    auto* process = new TerminalProcess(this);
    const TerminalStart start = startWords(terminal, job);
    setExactWords(*process, terminal.string(), start.words, start.environment);
    // No pipes: a terminal that outlives the program must not meet a closed one.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    auto report = std::make_shared<std::function<void(ProcessOutcome)>>(std::move(onEnd));
    reportEndOnce(
        *process, *this,
        [report](int exitCode) {
            (*report)({true, exitCode});
        },
        [report, process] {
            (*report)({false, 0, terminalNotStarted(systemReason(*process))});
        });
    process->start();
}

std::string QtProcessStarter::commandText(const std::string& program, const JobCommand& job) const {
    const std::filesystem::path terminal = realTerminal(program);
    TerminalStart start = startWords(terminal, job);
    std::vector<std::string> words;
    if (!start.environment.empty())
        words.emplace_back("env");
    for (const auto& [name, value] : start.environment)
        words.emplace_back(name).append(1, '=').append(value);
    words.push_back(terminal.string());
    for (std::string& word : start.words)
        words.push_back(std::move(word));
    return shellCommand(words);
}

} // namespace quelvano
