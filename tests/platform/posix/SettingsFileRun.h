#pragma once

#include <string>
#include <vector>

namespace quelvano::test {

struct ProbeResult {
    int exitCode = -1;
    std::string output;
};

// Runs the probe program with these arguments and environment settings (NAME=value, or NAME= to
// remove one). asUnprivileged runs it as the user "nobody" when the tests run as root.
ProbeResult runProbe(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}, bool asUnprivileged = false);

bool runningAsRoot();

} // namespace quelvano::test
