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
};

} // namespace quelvano
