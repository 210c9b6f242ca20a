#pragma once

#include <string>
#include <vector>

namespace quelvano {

// " --exclude 'PATTERN' " for each pattern, in list order; empty for no patterns.
std::string BuildExcludeOptions(const std::vector<std::string>& patterns);

// "v", or nothing in silent mode.
std::string verbosityLetter(bool silent);

// The terminal's parameter text for job row `row`: its title, then rsync with its options, the exclusions,
// the source and the destination, each value quoted so that it reaches rsync unchanged.
std::string BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                               const std::string& excludeOptions, const std::string& source,
                               const std::string& destination);

// rsync's own words for checking a job after its run: the job's options, exclusions, source and
// destination, as a dry run that itemizes whatever still differs.
std::string BuildCheckParameters(const std::string& excludeOptions, const std::string& source,
                                 const std::string& destination);

} // namespace quelvano
