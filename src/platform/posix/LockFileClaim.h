#pragma once

#include "platform/SettingsClaim.h"

#include <filesystem>
#include <string>

namespace quelvano {

// The settings file held with the system's own locks, which end with the process that holds them: a crash
// or kill -9 leaves nothing held, and no content of the lock file (empty, garbled, left by a full disk)
// can keep a start out. Two holds, each taken with flock():
// - the lock file beside the file the settings path leads to, links followed ("quelvano.ini.lock"), which
//   also tells a person which program holds it (its pid and name);
// - the settings file itself, by its device and inode, so that a hard link to it is held as well.
//
// The window holds the file with another lock file only ("quelvano.ini.janela.lock"), which keeps a second
// window out; it takes the run's hold only while it runs jobs or restores, so that a window merely left
// open never keeps the scheduled run out.
class LockFileClaim : public SettingsClaim {
public:
    enum class Holder { Run, Window };

    explicit LockFileClaim(const std::filesystem::path& settingsPath, Holder holder = Holder::Run);
    ~LockFileClaim() override;

    LockFileClaim(const LockFileClaim&) = delete;
    LockFileClaim& operator=(const LockFileClaim&) = delete;

    bool claim() override;
    std::string holdName() const override;
    void release() override;

    static std::filesystem::path lockPath(const std::filesystem::path& settingsPath,
                                          Holder holder = Holder::Run);

private:
    bool holdLockFile();
    bool holdSettingsFile();

    std::filesystem::path m_settings; // links followed
    std::filesystem::path m_lock;
    Holder m_holder;
    int m_lockFd = -1;
    int m_settingsFd = -1;
};

} // namespace quelvano
