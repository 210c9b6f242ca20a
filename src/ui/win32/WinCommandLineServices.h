#pragma once

#include "ui/start/SystemCommandLineServices.h"

namespace quelvano {

// The command line on Windows: the console of the program that started this one, the thread's message
// loop, and a balloon from the notification area.
class WinCommandLineServices : public SystemCommandLineServices {
public:
    WinCommandLineServices();

    OutputSink& out() override;
    OutputSink& errors() override;
    int runUntilEnd(UnattendedRun& run) override;
    void pause(int seconds) override;
};

} // namespace quelvano
