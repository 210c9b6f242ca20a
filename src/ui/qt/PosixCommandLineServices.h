#pragma once

#include "ui/start/SystemCommandLineServices.h"

#include <QCoreApplication>

namespace quelvano {

// The command line on Linux: Qt Core's event loop and processes, the desktop's notifications over D-Bus,
// and no display.
class PosixCommandLineServices : public SystemCommandLineServices {
public:
    PosixCommandLineServices(int& argc, char** argv);
    ~PosixCommandLineServices() override;

    PosixCommandLineServices(const PosixCommandLineServices&) = delete;
    PosixCommandLineServices& operator=(const PosixCommandLineServices&) = delete;

    OutputSink& out() override { return m_out; }
    OutputSink& errors() override { return m_errors; }
    int runUntilEnd(UnattendedRun& run) override;
    void pause(int seconds) override;

private:
    QCoreApplication m_application;
    StreamSink m_out{stdout};
    StreamSink m_errors{stderr};
};

} // namespace quelvano
