#pragma once

#include "run/seams/Scheduler.h"

#include <string>

namespace quelvano {

// The user's schedule on Windows: a Task Scheduler task named after the settings file, made from its XML
// definition with `schtasks /Create /XML`, read back with `schtasks /Query /XML` and removed with
// `schtasks /Delete`; no other task is touched. schtasks runs with no window while this thread's messages
// are handled, so that a window asking stays drawn.
class WinTaskScheduler : public Scheduler {
public:
    WinTaskScheduler(std::string program, std::string settingsPath);

    std::optional<Schedule> installed() override;
    std::string install(const Schedule& schedule) override;
    std::string uninstall() override;
    std::string place() override;

    // The task's name in Task Scheduler's root folder.
    const std::string& taskName() const { return m_name; }

private:
    ScheduledCommand m_command;
    std::string m_name;
};

} // namespace quelvano
