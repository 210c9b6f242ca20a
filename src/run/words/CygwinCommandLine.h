#pragma once

#include "JobCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace quelvano {

// One value as a single word of a Cygwin program's command line. Values without ' or \ are simply put in
// single quotes. Others get a leading '' (so that a drive letter or \\host\ at their start cannot make the
// runtime keep backslashes raw), every \ doubled and every ' written as '"'"'.
std::string quoteValue(std::string_view value);

// Words as a Cygwin program's command line: each quoted by quoteValue, one blank between them.
std::string quotedWords(const std::vector<std::string>& words);

// Whether a program path can stand unquoted without the runtime splitting, expanding or unescaping it.
bool canStandBare(std::string_view value);

// mintty's parameter text for a job's command, as Windows hands it on: " -t 'TITLE' -e RSYNC", each
// option after a blank, the value of --exclude or --filter quoted with a blank on both sides, each
// folder and trailing word quoted after a blank, and a closing blank. Each value reaches rsync unchanged.
std::string parameterText(const JobCommand& command);

// The options as that text writes them: " --exclude '*.tmp' " for each exclusion.
std::string optionsText(const std::vector<std::string>& options);

// The words a Cygwin program gets from a command-line text, by the runtime's rules, with nothing
// expanded against files. The exact inverse of quoteValue: the tests' reference for what the program writes.
std::vector<std::string> splitCommandLine(std::string_view text);

} // namespace quelvano
