#pragma once

#include "run/seams/Scheduler.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quelvano {

// The user's own schedule on Linux: a systemd user timer and its service in ~/.config/systemd/user when a
// user manager answers (Persistent=true, so that a run missed while the computer was off happens at its
// next start), otherwise a line in the user's crontab ending in a comment that names it. Both are named
// after the settings file, so that each window's schedule is its own and nothing else is touched.
class UserScheduler : public Scheduler {
public:
    UserScheduler(std::string program, std::string settingsPath);

    std::optional<Schedule> installed() override;
    std::string install(const Schedule& schedule) override;
    std::string uninstall() override;
    std::string place() override;

private:
    struct Outcome {
        int exitCode = -1;
        std::string out;
        std::string errors;
    };

    static Outcome command(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& input = {});
    bool userManagerAnswers();
    std::filesystem::path unitFolder() const;
    std::filesystem::path unitFile(const char* kind) const;
    std::optional<std::vector<std::string>> crontabLines();
    std::string writeCrontab(const std::vector<std::string>& lines);
    std::string removeUnits();
    std::string removeCrontabLine();

    ScheduledCommand m_command;
    std::string m_name;
};

} // namespace quelvano
