#pragma once

#include "cli/CommandLine.h"

#include <string>

namespace quelvano {

// How each option's value lands in the command line; each returns the refusal's text, or empty.
std::string readDryRun(const std::string& value, CommandLine& line);
std::string readSettings(const std::string& value, CommandLine& line);
std::string readOlderThan(const std::string& value, CommandLine& line);
std::string readSchedule(const std::string& value, CommandLine& line);
std::string readRestoreJob(const std::string& value, CommandLine& line);
std::string readRestoreFrom(const std::string& value, CommandLine& line);

} // namespace quelvano
