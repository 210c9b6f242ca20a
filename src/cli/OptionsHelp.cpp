#include "OptionsHelp.h"

#include "cli/Options.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quelvano {
namespace {

constexpr std::size_t kLabelIndent = 2;
constexpr std::size_t kHelpIndent = 22;
// A usage line goes on under its first bracket past this width, about that of the help's own lines.
constexpr std::size_t kUsageWidth = 100;

// Characters, not bytes, so that "DURAÇÃO" lines up with "ARQUIVO".
std::size_t shownWidth(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

// "com --run: ", "com --run ou --restore: "; nothing for an option that asks for a run by itself.
std::string runsPrefix(const Option& option) {
    if (option.asks != CommandLine::Mode::Invalid)
        return {};
    std::string prefix;
    for (const Option& asking : commandLineOptions())
        if (asksForRun(asking) && (option.runs & asking.runs))
            prefix += (prefix.empty() ? "com " : " ou ") + std::string(asking.name);
    return prefix + ": ";
}

// A run's words: "--restore N", "[--from EXECUÇÃO]", ...; two options that exclude each other share one
// bracket, "[--if-older-than DURAÇÃO | --schedule HORÁRIO]".
std::vector<std::string> usageWords(const Option& asking) {
    std::vector<std::string> words{optionLabel(asking)};
    for (const Option& option : commandLineOptions()) {
        if (option.asks != CommandLine::Mode::Invalid || !(option.runs & asking.runs))
            continue;
        const auto excluded = std::find_if(words.begin(), words.end(), [&](const std::string& word) {
            return !option.excludes.empty() && word.starts_with("[" + std::string(option.excludes) + " ");
        });
        if (excluded != words.end())
            excluded->insert(excluded->size() - 1, " | " + optionLabel(option));
        else
            words.push_back("[" + optionLabel(option) + "]");
    }
    return words;
}

// "     quelvano WORD WORD", going on under the first bracket past the usage width.
std::string usageLine(std::string_view lead, const std::vector<std::string>& words) {
    std::string text(lead);
    const std::size_t indent = shownWidth(lead);
    std::size_t width = indent;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::size_t wordWidth = shownWidth(words[i]);
        if (i > 0 && width + 1 + wordWidth > kUsageWidth) {
            text += "\n" + std::string(indent, ' ');
            width = indent;
        } else if (i > 0) {
            text += " ";
            ++width;
        }
        text += words[i];
        width += wordWidth;
    }
    return text + "\n";
}

} // namespace

std::string optionsUsage() {
    std::string text;
    std::vector<std::string> answering;
    for (const Option& option : commandLineOptions()) {
        if (!asksForRun(option)) {
            if (option.asks != CommandLine::Mode::Invalid)
                answering.push_back(optionLabel(option));
            continue;
        }
        std::vector<std::string> words = usageWords(option);
        if (text.empty()) {
            words.back() += "]";
            text += usageLine("Uso: quelvano [", words);
        } else
            text += usageLine("     quelvano ", words);
    }
    std::string answers;
    for (const std::string& option : answering)
        answers += (answers.empty() ? "" : " | ") + option;
    return text + usageLine("     quelvano ", {answers});
}

std::string optionsHelp() {
    std::string text;
    for (const Option& option : commandLineOptions()) {
        const std::string label = std::string(kLabelIndent, ' ') + optionLabel(option);
        text += label;
        // A label too wide for its column stands on a line of its own.
        const std::size_t width = shownWidth(label);
        text += width + 2 <= kHelpIndent ? std::string(kHelpIndent - width, ' ')
                                         : "\n" + std::string(kHelpIndent, ' ');
        const std::string help = runsPrefix(option) + std::string(option.help);
        for (const char c : help)
            text += c == '\n' ? "\n" + std::string(kHelpIndent, ' ') : std::string(1, c);
        text += "\n";
    }
    return text;
}

} // namespace quelvano
