/*
 * Turns a job's settings into rsync's words, and a finished command into one text for mintty. The
 * builders keep each value as a separate, unquoted word; quoting happens only when parameterText
 * writes the text, with optionsText writing the middle part. The check's words stay a list and are
 * never quoted here.
 */
#include "JobCommandLine.h"

#include "CygwinCommandLine.h"

namespace quelvano {
namespace {

// rsync's options whose value is the next word.
bool takesNextWord(const std::string& option) {
    return option == "--exclude" || option == "--filter";
}

// A bare word with a blank or a quote would reach the program split or changed.
std::string bareWhereItCan(const std::string& word) {
    // An empty word cannot stand bare, so it is written as '' and keeps its place.
    return canStandBare(word) ? word : quoteValue(word);
}

} // namespace

std::vector<std::string> BuildExcludeOptions(const std::vector<std::string>& patterns) {
    std::vector<std::string> options;
    for (const std::string& pattern : patterns) {
        options.emplace_back("--exclude");
        options.push_back(pattern);
    }
    return options;
}

std::string verbosityLetter(bool silent) {
    return silent ? "" : "v";
}

JobCommand BuildJobParameters(int row, const std::string& rsyncPath, const std::string& verbosity,
                              const std::vector<std::string>& excludeOptions, const std::string& source,
                              const std::string& destination) {
    JobCommand command;
    command.title = "Sincronismo Iniciado - Aguarde (Tarefa" + std::to_string(row) + ")";
    command.program = rsyncPath;
    // Verbosity joins the same word: "v" gives -av, an empty one leaves -a.
    command.options = {"--delete-before", "-a" + verbosity};
    command.options.insert(command.options.end(), excludeOptions.begin(), excludeOptions.end());
    command.source = source;
    command.destination = destination;
    return command;
}

std::vector<std::string> BuildCheckParameters(const std::vector<std::string>& excludeOptions,
                                              const std::string& source, const std::string& destination) {
    // -n changes nothing and -i lists the differences; --delete-before stays so that extra items
    // at the destination are listed too.
    std::vector<std::string> words{"--delete-before", "-a", "-n", "-i"};
    words.insert(words.end(), excludeOptions.begin(), excludeOptions.end());
    words.push_back(source);
    words.push_back(destination);
    return words;
}

std::string optionsText(const std::vector<std::string>& options) {
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += " " + bareWhereItCan(options[i]);
        // Taking the value here keeps a pattern that reads "--exclude" from passing as an option.
        // {"-av", "--exclude", "*.tmp"} gives " -av --exclude '*.tmp' "; an option left last
        // without a value is written alone.
        if (takesNextWord(options[i]) && i + 1 < options.size())
            text += " " + quoteValue(options[++i]) + " ";
    }
    return text;
}

std::string parameterText(const JobCommand& command) {
    // A bare path with a blank would run the wrong program with shifted arguments.
    std::string text = " -t " + quoteValue(command.title) + " -e " + bareWhereItCan(command.program) +
                       optionsText(command.options) + " " + quoteValue(command.source) + " " +
                       quoteValue(command.destination);
    for (const std::string& word : command.trailing)
        text += " " + quoteValue(word);
    return text + " ";
}

} // namespace quelvano
