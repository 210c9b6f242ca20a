#include "ToolFinder.h"

#include "TerminalForms.h"

#include <QFile>
#include <QStandardPaths>

namespace quelvano {
namespace {

std::string onPath(std::string_view name) {
    const QString found =
        QStandardPaths::findExecutable(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return found.isEmpty() ? std::string() : QFile::encodeName(found).toStdString();
}

} // namespace

FoundTools findTools() {
    FoundTools found;
    found.rsync = onPath("rsync");
    std::string terminal = onPath("x-terminal-emulator");
    for (const std::string_view name : knownTerminalNames()) {
        if (!terminal.empty())
            break;
        terminal = onPath(name);
    }
    if (!terminal.empty())
        found.terminal = realTerminal(terminal).string();
    return found;
}

} // namespace quelvano
