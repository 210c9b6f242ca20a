#include "LockFileClaim.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

namespace quelvano {

LockFileClaim::LockFileClaim(const std::filesystem::path& settingsPath)
    : m_lock(QString::fromStdString(lockPath(settingsPath).string())) {
    // Only a lock whose process has ended is stale: a lock's age says nothing, as the program may stay
    // open for days.
    m_lock.setStaleLockTime(0);
}

std::filesystem::path LockFileClaim::lockPath(const std::filesystem::path& settingsPath) {
    std::filesystem::path lock = settingsPath;
    lock += ".lock";
    return lock;
}

bool LockFileClaim::claim() {
    if (m_lock.isLocked())
        return true;
    // The lock names its owner by the application's name, and a reader compares that name with the file
    // name of the program running under the lock's pid; any other name makes a running owner look like
    // a reused pid, and its lock stale. So the lock is written under the program's file name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const bool locked = m_lock.tryLock(0);
    QCoreApplication::setApplicationName(name);
    // A folder where no lock can be made (read-only, full) must not keep the program from starting.
    return locked || m_lock.error() != QLockFile::LockFailedError;
}

} // namespace quelvano
