#include "WinAwake.h"

#include <windows.h>

namespace quelvano {

void WinAwake::hold() {
    if (m_held)
        return;
    m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

void WinAwake::release() {
    if (!m_held)
        return;
    SetThreadExecutionState(ES_CONTINUOUS);
    m_held = false;
}

} // namespace quelvano
