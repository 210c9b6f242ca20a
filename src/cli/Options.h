#pragma once

#include "cli/CommandLine.h"

#include <span>
#include <string>
#include <string_view>

namespace quelvano {

// The runs an option takes part in, as bits: an option given in another run is refused.
enum RunKind : unsigned { kRun = 1, kRestore = 2, kAnyRun = kRun | kRestore };

// How an option's value follows it on the line.
enum class ValueForm {
    None,
    // The next word, whatever it is (a settings file may be named "-x"); given once; read as it is met.
    Word,
    // The same, or joined after "=": "--settings=ARQUIVO".
    WordOrJoined,
    // The next word unless it begins with "-", which is then the next option; the last one given counts; read
    // only once the line is known to ask for its run, so that "--help" still answers over a bad one.
    Operand,
};

// Stores a value read for an option in the line; the refusal's text when the value cannot be used, else
// empty.
using ValueReader = std::string (*)(const std::string& value, CommandLine& line);

// One option in one kind of run: what the parser accepts and what --help says of it. An option whose help
// differs between runs (--dry-run) has one row for each; its rows agree on everything but their runs and
// help.
struct Option {
    std::string_view name = {};  // "--settings"
    std::string_view alias = {}; // "-h"; empty: none
    // The value it takes, as the help names it ("ARQUIVO"); empty: none.
    std::string_view value = {};
    ValueForm form = ValueForm::None;
    // What "falta … depois de" names when the value is not there, and an example shown after it.
    std::string_view missing = {};
    std::string_view example = {};
    unsigned runs = 0; // RunKind bits
    // The run it asks for by itself (--run, --restore, --help, --version); Invalid: none.
    CommandLine::Mode asks = CommandLine::Mode::Invalid;
    // An option of the same run it cannot be given with.
    std::string_view excludes = {};
    ValueReader read = nullptr;
    // Lines of the help after the option's name; a row that does not ask for a run gets "com --run: " before
    // the first line, naming its runs.
    std::string_view help = {};
};

// Every row, in the order --help shows them.
std::span<const Option> commandLineOptions();

// True for --run and --restore, each the start of its run.
bool asksForRun(const Option& option);

// The option with its value, as the help writes it: "--settings ARQUIVO".
std::string optionLabel(const Option& option);

} // namespace quelvano
