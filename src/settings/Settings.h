#pragma once

#include <string>

namespace quelvano {

class Prompter;
class SettingsFile;
class SyncModel;

inline constexpr const char* kRsyncNotConfigured = "Caminho rsync não configurado ainda";

// Fills the job table, the tool paths and the pattern list from the file.
void LoadSettings(SyncModel& model, SettingsFile& file, Prompter& prompter);

// Writes the jobs, patterns and tool paths back; todayShortDate is the lastrun value.
// Throws SettingsWriteError when the file cannot be written, leaving the old one untouched.
void SaveSettings(const SyncModel& model, SettingsFile& file, const std::string& todayShortDate);

} // namespace quelvano
