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

} // namespace quelvano
