#pragma once

#include "model/PathForm.h"

namespace quelvano {

// rsync runs under Cygwin on Windows and wants /cygdrive paths there; elsewhere it takes native paths.
#ifdef _WIN32
inline constexpr PathStyle kPickerPathStyle = PathStyle::Cygwin;
#else
inline constexpr PathStyle kPickerPathStyle = PathStyle::Native;
#endif

} // namespace quelvano
