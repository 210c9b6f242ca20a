#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quelvano {

// The first entry of a D-Bus address (entries as "unix:path=…" or "unix:abstract=…", joined by ";") whose
// daemon greets a client within `limit`, all entries together; empty when none does. Qt's connection waits
// for the daemon's answer without end: a daemon stopped or hung would hold the program forever, so the bus
// is greeted first, by hand, and used only when it answers. Forms this cannot greet count as silent.
std::string answeringBus(std::string_view address, std::chrono::milliseconds limit);

} // namespace quelvano
