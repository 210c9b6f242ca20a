#pragma once

#include "AwaitedReport.h"

#include <functional>

namespace quelvano {

class Prompter;
class RunLog;
class ShutdownRequest;

// The computer's shutdown when a run is over, where the user asked for it: warned of as the run starts,
// then, at its end, the session's settings saved (the program ends with the system) and ten seconds for
// the user to change their mind before it is asked for.
class ShutdownAfterRun {
public:
    ShutdownAfterRun(Prompter& prompter, ShutdownRequest& shutdown, RunLog& log);

    // Saves the settings first; false when they could not be saved.
    void setSettingsSaver(std::function<bool()> save) { m_saveSettings = std::move(save); }

    // Tells the user to save and close their work before the run goes on.
    void warn();
    void shutDown();

private:
    Prompter& m_prompter;
    ShutdownRequest& m_shutdown;
    RunLog& m_log;
    std::function<bool()> m_saveSettings;
    AwaitedReport m_reports;
};

} // namespace quelvano
