#include "WinVolumeFacts.h"

#include <array>
#include <windows.h>

namespace quelvano {

VolumeFacts winVolumeFactsOf(const std::string& path) {
    std::array<char, MAX_PATH + 1> root{};
    if (!GetVolumePathNameA(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return {};
    std::array<char, MAX_PATH + 1> label{};
    std::array<char, MAX_PATH + 1> filesystem{};
    DWORD serial = 0;
    if (!GetVolumeInformationA(root.data(), label.data(), static_cast<DWORD>(label.size()), &serial, nullptr,
                               nullptr, filesystem.data(), static_cast<DWORD>(filesystem.size())))
        return {.type = {}, .label = {}, .root = root.data()};
    return {.type = filesystem.data(), .label = label.data(), .root = root.data()};
}

} // namespace quelvano
