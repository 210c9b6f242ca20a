#include "SettingsLocation.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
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

// The folders the package system and the administrator install programs into. Root can write them, so
// their being writable says nothing about whose the program is.
bool inSystemProgramFolder(const std::filesystem::path& folder) {
    static constexpr std::string_view kSystemFolders[] = {
        "/bin",       "/sbin",          "/usr/bin",        "/usr/sbin",
        "/usr/games", "/usr/local/bin", "/usr/local/sbin", "/usr/local/games",
    };
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    return !error && std::ranges::any_of(kSystemFolders, [&](std::string_view system) {
        return real == std::filesystem::path(system);
    });
}

} // namespace

bool folderWritable(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

SettingsPlace settingsPlace(const std::filesystem::path& programPath, const FolderWritable& writable) {
    std::filesystem::path beside = programPath;
    beside.replace_extension(".ini");
    // An installed program's folder belongs to root; each user then keeps their own settings.
    const std::filesystem::path folder = beside.has_parent_path() ? beside.parent_path() : ".";
    const bool installed = inSystemProgramFolder(folder);
    if (!installed && writable(folder))
        return {beside, {}};
    const std::filesystem::path config = userConfigFolder();
    if (config.empty())
        return {beside, {}};
    const std::filesystem::path own = config / beside.filename();
    std::error_code error;
    std::filesystem::create_directories(config, error);
    // A save is then refused, naming the file where the settings belong.
    if (!std::filesystem::is_directory(config, error) || !writable(config))
        return {installed ? own : beside, {}};
    // The per-user file, once it exists, holds the newer settings.
    if (!std::filesystem::exists(own, error) && std::filesystem::is_regular_file(beside, error))
        return {own, beside};
    return {own, {}};
}

std::filesystem::path settingsFilePath(const std::filesystem::path& programPath) {
    return settingsPlace(programPath).file;
}

} // namespace quelvano
