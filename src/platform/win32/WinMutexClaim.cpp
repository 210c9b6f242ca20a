#include "WinMutexClaim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <utility>

namespace quelvano {

// Paths on Windows are compared without case; a mutex name may hold no backslash.
WinMutexClaim::WinMutexClaim(const std::string& settingsPath, Holder holder) {
    std::string key = settingsPath;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(c)); });
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(std::hash<std::string>{}(key)));
    m_name = std::string(holder == Holder::Window ? "Local\\Quelvano-janela-" : "Local\\Quelvano-") + hash;
}

WinMutexClaim::~WinMutexClaim() {
    release();
}

void WinMutexClaim::release() {
    if (m_mutex)
        CloseHandle(std::exchange(m_mutex, nullptr));
}

bool WinMutexClaim::claim() {
    if (m_mutex)
        return true;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, m_name.c_str());
    if (!mutex)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

} // namespace quelvano
