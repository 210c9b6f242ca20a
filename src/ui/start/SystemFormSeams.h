#pragma once

#include "platform/SystemServices.h"
#include "ui/FormSeams.h"

namespace quelvano {

// The window's seams from the system's real services, the same on every platform.
inline FormSeams systemFormSeams(SystemServices& system, Prompter& prompter) {
    return FormSeams{.prompter = prompter,
                     .settingsFile = system.settingsFile(),
                     .processStarter = system.processStarter(),
                     .checker = system.checker(),
                     .folders = system.folders(),
                     .clock = system.clock(),
                     .regional = system.regionalSettings(),
                     .shutdown = system.shutdown(),
                     .history = system.history(),
                     .findTools = system.toolFinder(),
                     .settingsMovedTo = system.settingsMovedTo(),
                     .drives = &system.drives(),
                     .rsyncLogs = system.rsyncLogs(),
                     .records = &system.records(),
                     .notifier = system.notifier(),
                     .awake = &system.awake(),
                     .scheduler = system.scheduler(),
                     .holdForRun = [&system] { return system.holdForRun(); },
                     .releaseRunHold =
                         [&system] {
                             system.releaseRunHold();
                         }};
}

} // namespace quelvano
