#pragma once

#include "JobCommand.h"

#include <string>
#include <vector>

namespace quelvano {

// "--exclude" and the pattern, for each pattern in list order; none for no patterns.
std::vector<std::string> BuildExcludeOptions(const std::vector<std::string>& patterns);

// "v", or nothing in silent mode.
std::string verbosityLetter(bool silent);

// The command of job row `row`: its terminal's title, then rsync with its options, the exclusions (and
// whatever else the run adds to them), the source and the destination.
JobCommand BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                              const std::vector<std::string>& excludeOptions, const std::string& source,
                              const std::string& destination);

// rsync's own words for checking a job after its run: the job's options, exclusions, source and
// destination, as a dry run that itemizes whatever still differs.
std::vector<std::string> BuildCheckParameters(const std::vector<std::string>& excludeOptions,
                                              const std::string& source, const std::string& destination);

// mintty's parameter text for a job's command, as Windows hands it on: " -t 'TITLE' -e RSYNC", each
// option after a blank, the value of --exclude or --filter quoted with a blank on both sides, each
// folder and trailing word quoted after a blank, and a closing blank. Each value reaches rsync unchanged.
std::string parameterText(const JobCommand& command);

// The options as that text writes them: " --exclude '*.tmp' " for each exclusion.
std::string optionsText(const std::vector<std::string>& options);

} // namespace quelvano
