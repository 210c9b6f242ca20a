#include "OptionsHelp.h"

#include "cli/Options.h"

#include <cstddef>

namespace quelvano {
namespace {

constexpr std::size_t kLabelIndent = 2;
constexpr std::size_t kHelpIndent = 22;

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
        if ((asking.asks == CommandLine::Mode::Run || asking.asks == CommandLine::Mode::Restore) &&
            (option.runs & asking.runs))
            prefix += (prefix.empty() ? "com " : " ou ") + std::string(asking.name);
    return prefix + ": ";
}

} // namespace

std::string optionsHelp() {
    std::string text;
    for (const Option& option : commandLineOptions()) {
        std::string label(kLabelIndent, ' ');
        label += option.name;
        if (!option.value.empty())
            label += " " + std::string(option.value);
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
