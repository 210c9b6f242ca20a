#include "OwnProgramPath.h"

#include <QCoreApplication>
#include <QFile>
#include <system_error>

namespace quelvano {

std::filesystem::path ownProgramPath() {
    std::error_code error;
    std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc, or with the program's file replaced since it started (" (deleted)"), Qt's answer is
    // the best there is.
    if (!error && std::filesystem::exists(own, error))
        return own;
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

} // namespace quelvano
