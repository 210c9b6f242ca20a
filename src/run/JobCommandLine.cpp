/*
 * Builds the two texts that run a job and then check it: the terminal's parameters with title,
 * program and rsync options, and the words for a dry run of rsync itself. Both take exclusion text
 * that is already built and quoted, and the check judges the same files only when it is given the
 * text the run had.
 */
#include "JobCommandLine.h"

#include "CygwinCommandLine.h"

namespace quelvano {

std::string BuildExcludeOptions(const std::vector<std::string>& patterns) {
    std::string options;
    for (const std::string& pattern : patterns)
        options += " --exclude " + quoteValue(pattern) + " ";
    return options;
}

std::string verbosityLetter(bool silent) {
    return silent ? "" : "v";
}

std::string BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                               const std::string& excludeOptions, const std::string& source,
                               const std::string& destination) {
    // A bare path with a blank would run the wrong program with shifted arguments.
    const std::string program = canStandBare(rsyncPath) ? rsyncPath : quoteValue(rsyncPath);
    return " -t 'Sincronismo Iniciado - Aguarde (Tarefa" + std::to_string(row) + ")' -e " + program +
           " --delete-before -a" + verbosity + excludeOptions + " " + quoteValue(source) + " " +
           quoteValue(destination) + " ";
}

std::string BuildCheckParameters(const std::string& excludeOptions, const std::string& source,
                                 const std::string& destination) {
    // --delete-before stays in the dry run so that leftovers in the destination are itemized as
    // pending deletions; -n keeps it from changing anything.
    return "--delete-before -a -n -i" + excludeOptions + " " + quoteValue(source) + " " +
           quoteValue(destination);
}

} // namespace quelvano
