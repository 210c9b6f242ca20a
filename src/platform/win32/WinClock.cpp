#include "WinClock.h"

#include <windows.h>

namespace quelvano {

LocalDateTime WinClock::now() {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

} // namespace quelvano
