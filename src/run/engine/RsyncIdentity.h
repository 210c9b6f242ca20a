#pragma once

#include "run/seams/OutputRunner.h"

#include <functional>
#include <string>

namespace quelvano {

// A program set in rsync's place that runs, prints nothing and leaves no log (/bin/true) would pass for
// rsync finding nothing to copy. Where nothing else shows that rsync ran, its "--version" answer does.

// Runs `program --version` through `checker` and tells what it answered.
void askVersion(OutputRunner& checker, const std::string& program, std::function<void(CapturedRun)> onEnd);

// The answer came from a program that ran and is not rsync. One that could not start at all proves
// nothing: what runs next says so in its own words.
bool provedNotRsync(const CapturedRun& versionRun);

// "o programa em /bin/true não é o rsync", with the path as the settings hold it.
std::string notRsyncReason(const std::string& rsyncPath);

} // namespace quelvano
