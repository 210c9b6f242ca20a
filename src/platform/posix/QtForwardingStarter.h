#pragma once

#include "run/seams/ProcessStarter.h"

#include <QObject>

namespace quelvano {

// Starts a job's rsync with no terminal, its output going straight to this program's standard output
// and error, and reports its end from the event loop. Programs still running when the starter goes are
// ended: a run cut short leaves no copy going on behind it.
class QtForwardingStarter : public QObject, public ProcessStarter {
    Q_OBJECT

public:
    explicit QtForwardingStarter(QObject* parent = nullptr);
    ~QtForwardingStarter() override;

    // The job's rsync itself runs: the terminal and the title are not needed.
    void start(const std::string& terminal, const JobCommand& job,
               std::function<void(ProcessOutcome)> onEnd) override;
};

} // namespace quelvano
