#include "CommandLine.h"

#include "cli/Options.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace quelvano {
namespace {

using Mode = CommandLine::Mode;

CommandLine refused(std::string why) {
    CommandLine line;
    line.mode = Mode::Invalid;
    line.error = std::move(why);
    return line;
}

const Option* optionNamed(std::string_view name) {
    for (const Option& option : commandLineOptions())
        if (option.name == name || (!option.alias.empty() && option.alias == name))
            return &option;
    return nullptr;
}

// Any "--" word, or a short option of the table: a line with none of them is the window's, whose other "-"
// words ("-platform") are Qt's.
bool isOwnOption(const std::string& argument) {
    return argument.starts_with("--") || optionNamed(argument) != nullptr;
}

// The runs an option takes part in, over all its rows.
unsigned runsOf(std::string_view name) {
    unsigned runs = 0;
    for (const Option& option : commandLineOptions())
        if (option.name == name)
            runs |= option.runs;
    return runs;
}

// The option that asks for a run: "--run" for kRun.
std::string_view optionAsking(unsigned run) {
    for (const Option& option : commandLineOptions())
        if (asksForRun(option) && option.runs == run)
            return option.name;
    return {};
}

std::string onlyWith(std::string_view name) {
    const unsigned runs = runsOf(name);
    return std::string(name) + " só vale com " + std::string(optionAsking(runs & kRun ? kRun : kRestore));
}

std::string missingValue(const Option& option) {
    std::string why = "falta " + std::string(option.missing) + " depois de " + std::string(option.name);
    if (!option.example.empty())
        why += " (" + std::string(option.example) + ")";
    return why;
}

// The options met on the line, by name, with the value each was given.
class GivenOptions {
public:
    bool has(std::string_view name) const { return m_values.contains(name); }
    const std::string& valueOf(std::string_view name) const { return m_values.at(name); }
    void give(const Option& option, std::string value) { m_values[option.name] = std::move(value); }

private:
    std::map<std::string_view, std::string> m_values;
};

// The options given, each by its first row, in the help's order.
std::vector<const Option*> inTableOrder(const GivenOptions& given) {
    std::vector<const Option*> options;
    for (const Option& option : commandLineOptions())
        if (given.has(option.name) && std::none_of(options.begin(), options.end(),
                                                   [&](const Option* o) { return o->name == option.name; }))
            options.push_back(&option);
    return options;
}

// The option an argument names, and the value joined to it after "=" where the option takes one so.
const Option* optionOf(const std::string& argument, std::optional<std::string>& joined) {
    if (const Option* option = optionNamed(argument))
        return option;
    const std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string::npos)
        return nullptr;
    const Option* option = optionNamed(std::string_view(argument).substr(0, equals));
    if (!option || option->form != ValueForm::WordOrJoined)
        return nullptr;
    joined = argument.substr(equals + 1);
    return option;
}

// Reads every argument into `given`, and into `line` the values read as they are met; why the line is
// refused, or empty.
std::string readArguments(const std::vector<std::string>& arguments, GivenOptions& given, CommandLine& line) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> value;
        const Option* option = optionOf(argument, value);
        if (!option)
            return (argument.starts_with("-") ? "opção desconhecida: " : "argumento inesperado: ") + argument;
        const ValueForm form = option->form;
        if ((form == ValueForm::Word || form == ValueForm::WordOrJoined) && given.has(option->name))
            return "a opção " + std::string(option->name) + " foi dada mais de uma vez";
        if (form != ValueForm::None && !value && i + 1 < arguments.size() &&
            !(form == ValueForm::Operand && arguments[i + 1].starts_with("-")))
            value = arguments[++i];
        // An empty word is no value either: an empty settings path, for one, would quietly mean the window's.
        if (form != ValueForm::None && (!value || value->empty()))
            return missingValue(*option);
        given.give(*option, value.value_or(""));
        if (option->read && form != ValueForm::Operand)
            if (std::string why = option->read(given.valueOf(option->name), line); !why.empty())
                return why;
    }
    return {};
}

// Checks that the options given fit together, and reads the values left for the run they ask for; why the
// line is refused, or empty.
std::string readRun(const GivenOptions& given, CommandLine& line) {
    const std::vector<const Option*> options = inTableOrder(given);
    std::vector<const Option*> asking;
    std::copy_if(options.begin(), options.end(), std::back_inserter(asking),
                 [](const Option* option) { return asksForRun(*option); });
    if (asking.size() > 1)
        return std::string(asking[0]->name) + " e " + std::string(asking[1]->name) + " não valem juntas";
    // A line that asks for no run is taken as a run that lacks its --run, the common case.
    const unsigned run = asking.empty() ? kRun : asking.front()->runs;
    for (const Option* option : options)
        if (!(runsOf(option->name) & run))
            return onlyWith(option->name);
    if (asking.empty())
        return onlyWith(options.front()->name);
    for (const Option* option : options)
        if (!option->excludes.empty() && given.has(option->excludes))
            return std::string(option->name) + " e " + std::string(option->excludes) + " não valem juntas";
    for (const Option* option : options)
        if (option->read && option->form == ValueForm::Operand)
            if (std::string why = option->read(given.valueOf(option->name), line); !why.empty())
                return why;
    line.mode = asking.front()->asks;
    return {};
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    if (std::none_of(arguments.begin(), arguments.end(), isOwnOption))
        return {};

    CommandLine line;
    GivenOptions given;
    if (std::string why = readArguments(arguments, given, line); !why.empty())
        return refused(why);
    // Asking for help or the version is answered whatever else the line holds.
    for (const Option* option : inTableOrder(given))
        if (option->asks == Mode::Help || option->asks == Mode::Version) {
            line.mode = option->asks;
            return line;
        }
    if (std::string why = readRun(given, line); !why.empty())
        return refused(why);
    return line;
}

} // namespace quelvano
