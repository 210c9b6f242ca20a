#pragma once

#include "run/seams/OutputRunner.h"

#include <QObject>

namespace quelvano {

// Runs a program with its words, both output channels captured apart and no input. The output is read as
// it comes, so that a program printing a lot never waits on a full pipe.
// Programs still running when the runner goes are ended: nobody is left to hear of them.
class QtOutputRunner : public QObject, public OutputRunner {
    Q_OBJECT

public:
    explicit QtOutputRunner(QObject* parent = nullptr);
    ~QtOutputRunner() override;

    void run(const std::string& program, const std::vector<std::string>& arguments,
             std::function<void(CapturedRun)> onEnd) override;
};

} // namespace quelvano
