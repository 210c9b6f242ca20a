#pragma once

#include <windows.h>

namespace quelvano {

// A message-only window of the calling thread, of a class made for `procedure`, with `owner` kept under
// `property`: a process's end heard on another thread is posted to it and handled by this thread's loop.
HWND createMessageWindow(const char* windowClass, WNDPROC procedure, const char* property, void* owner);

} // namespace quelvano
