/*
 * Gathers the services of one SystemServices into the FormSeams that the window is built from.
 */
#pragma once

#include "platform/SystemServices.h"
#include "ui/FormSeams.h"

namespace quelvano {

// The window's seams from the system's real services, the same on every platform.
inline FormSeams systemFormSeams(SystemServices& system, Prompter& prompter) {
    // The notifier, the scheduler and both hold callbacks point back into `system`, so it must
    // outlive the form that uses these seams.
    return FormSeams{.run = system.runSeams(prompter, system.shutdown()),
                     .settingsFile = system.settingsFile(),
                     .findTools = system.toolFinder(),
                     .settingsMovedTo = system.settingsMovedTo(),
                     .notifier = &system.notifier(),
                     .scheduler = &system.scheduler(),
                     .holdForRun = [&system] { return system.holdForRun(); },
                     .releaseRunHold =
                         [&system] {
                             system.releaseRunHold();
                         }};
}

} // namespace quelvano
