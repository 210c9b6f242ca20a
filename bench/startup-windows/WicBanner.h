#pragma once

#include <windows.h>

// The program's banner decoded by Windows' imaging component (WIC) into a bitmap, or none. The thread must
// have initialised COM.
HBITMAP wicBanner(HINSTANCE instance);
