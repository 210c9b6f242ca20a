#pragma once

#include "run/ProcessStarter.h"

#include <QObject>

namespace quelvano {

// Starts the terminal with the words of the parameter text and reports its end from the event loop.
class QtProcessStarter : public QObject, public ProcessStarter {
    Q_OBJECT

public:
    explicit QtProcessStarter(QObject* parent = nullptr);

    void start(const std::string& program, const std::string& parameters,
               std::function<void(ProcessOutcome)> onEnd) override;
    // The terminal's real program and its words, quoted for a POSIX shell.
    std::string commandText(const std::string& program, const std::string& parameters) const override;
};

} // namespace quelvano
