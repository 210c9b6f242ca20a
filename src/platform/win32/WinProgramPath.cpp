#include "WinProgramPath.h"

#include <vector>
#include <windows.h>

namespace quelvano {

std::string runningProgramPath() {
    // GetModuleFileNameA fills the buffer and returns its size when the path does not fit.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace quelvano
