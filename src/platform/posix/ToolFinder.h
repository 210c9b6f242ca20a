#pragma once

#include "settings/Settings.h"

namespace quelvano {

// rsync from PATH, and the desktop's terminal: x-terminal-emulator followed to the real program, else
// the first known terminal on PATH. Empty where none is found.
FoundTools findTools();

} // namespace quelvano
