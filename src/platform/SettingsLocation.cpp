#include "SettingsLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quelvano {
namespace {

std::filesystem::path userConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && std::filesystem::path(configHome).is_absolute())
        return configHome;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home)
        return {};
    return std::filesystem::path(home) / ".config";
}

} // namespace

std::filesystem::path settingsFilePath(const std::filesystem::path& programPath) {
    std::filesystem::path beside = programPath;
    beside.replace_extension(".ini");
    // An installed program's folder belongs to root; each user then keeps their own settings.
    const std::filesystem::path folder = beside.has_parent_path() ? beside.parent_path() : ".";
    if (::access(folder.c_str(), W_OK) == 0)
        return beside;
    const std::filesystem::path config = userConfigFolder();
    if (config.empty())
        return beside;
    std::error_code error;
    std::filesystem::create_directories(config, error);
    return config / beside.filename();
}

} // namespace quelvano
