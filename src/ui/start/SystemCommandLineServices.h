#pragma once

#include "cli/CommandLineServices.h"
#include "platform/SystemServices.h"

#include <memory>

namespace quelvano {

// The command line's part of the system's real services, the same on every platform: made for the
// settings file the command line names, and only then, so that help and version reach no bus and make no
// window. Each system adds its own output and event loop.
class SystemCommandLineServices : public CommandLineServices {
public:
    SettingsFile& openSettings(const std::string& named) override {
        m_system = std::make_unique<SystemServices>(SystemServices::Front::CommandLine, named);
        return m_system->settingsFile();
    }
    SettingsClaim& settingsClaim() override { return m_system->runClaim(); }
    Notifier& notifier() override { return m_system->notifier(); }
    RunSeams runSeams(Prompter& prompter, ShutdownRequest& shutdown) override {
        return m_system->runSeams(prompter, shutdown);
    }
    std::function<FoundTools()> findTools() override { return m_system->toolFinder(); }
    bool errorsIsTerminal() override { return m_system->errorsIsTerminal(); }
    // The settings are let go first: a person who reads a notice may open the window at once.
    void afterRun() override {
        if (m_system)
            m_system->keepNoticeShown();
    }

protected:
    // For a system whose event loop is a member of its own: the objects that use the loop go first.
    void closeSystem() { m_system.reset(); }

private:
    std::unique_ptr<SystemServices> m_system;
};

} // namespace quelvano
