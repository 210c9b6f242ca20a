#pragma once

#include <QProcess>
#include <string>

namespace quelvano {

// The system's reason a program that is there did not start, as Qt last quotes it: "Child process set up
// failed: execve: Argument list too long" gives "Argument list too long".
inline std::string systemReason(const QProcess& process) {
    const QString said = process.errorString();
    const qsizetype colon = said.lastIndexOf(QStringLiteral(": "));
    return (colon < 0 ? said : said.mid(colon + 2)).toStdString();
}

} // namespace quelvano
