#pragma once

#include "run/words/CygwinCommandLine.h"
#include "run/words/JobCommand.h"

#include <functional>
#include <string>
#include <utility>

namespace quelvano {

struct ProcessOutcome {
    ProcessOutcome() = default;
    ProcessOutcome(bool hasStarted, int code, std::string reason = {})
        : started(hasStarted)
        , exitCode(code)
        , failure(std::move(reason)) {}

    bool started = false; // false: the program could not be started at all
    int exitCode = 0;     // the ended process's code; meaningful only when started
    std::string failure;  // why it could not be started, when the starter can tell
};

// Why a terminal could not be started, in the words of the log.
inline constexpr const char* kNoTerminalSet = "nenhum terminal configurado";
inline std::string terminalNotFound(const std::string& path) {
    return "terminal não encontrado (" + path + ")";
}
inline std::string terminalNotExecutable(const std::string& path) {
    return "o terminal não pode ser executado (" + path + ")";
}

// Why a program that is there could not be started, in the system's own words ("Argument list too long").
inline std::string terminalNotStarted(const std::string& reason) {
    return "o terminal não pôde ser iniciado: " + reason;
}
inline std::string rsyncNotStarted(const std::string& reason) {
    return "o rsync não pôde ser iniciado: " + reason;
}

// Why rsync could not be started where a job runs it directly, with no terminal.
inline std::string rsyncNotFound(const std::string& path) {
    return "rsync não encontrado (" + path + ")";
}
inline std::string rsyncNotExecutable(const std::string& path) {
    return "o rsync não pode ser executado (" + path + ")";
}

// Starts the terminal for a job and tells when it is over. The outcome is reported exactly once,
// from the event loop (or at once, when the start fails straight away). Never polls.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // terminal: the terminal's path as the user chose it; job: the title and the command it runs.
    virtual void start(const std::string& terminal, const JobCommand& job,
                       std::function<void(ProcessOutcome)> onEnd) = 0;

    // The command start() would run, as one text a user can paste where commands are typed. This default
    // writes mintty's: the quoted terminal followed by its parameter text; a system whose terminals take
    // the words in another form overrides it.
    virtual std::string commandText(const std::string& terminal, const JobCommand& job) const {
        return "\"" + terminal + "\" " + parameterText(job);
    }
};

} // namespace quelvano
