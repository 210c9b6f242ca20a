#pragma once

#include <QObject>
#include <QProcess>
#include <functional>

namespace quelvano {

// Reports a started QProcess's end once, from the event loop of `context`, whichever signal comes first:
// finished() with its exit code (-1 for a crash, which also emits finished()), or the failure to start.
// The process is deleted after either; it is still there while the report runs.
void reportEndOnce(QProcess& process, const QObject& context, std::function<void(int exitCode)> finished,
                   std::function<void()> failedToStart);

// Kills the processes `owner` started (its QProcess children) and waits for each, telling `owner` nothing:
// for a destructor. QProcess would end them too, but with a warning and, without the disconnect, with a
// report from inside the destructor. A killed process is over at once.
void endStartedProcesses(QObject& owner);

} // namespace quelvano
