#pragma once

#include "run/seams/ProcessStarter.h"

#include <QObject>

namespace quelvano {

// Starts the terminal with the job's title and command in the terminal's own words, and reports its end
// from the event loop.
class QtProcessStarter : public QObject, public ProcessStarter {
    Q_OBJECT

public:
    explicit QtProcessStarter(QObject* parent = nullptr);

    void start(const std::string& program, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;
    // The terminal's real program and its words, quoted for a POSIX shell.
    std::string commandText(const std::string& program, const JobCommand& job) const override;
};

} // namespace quelvano
