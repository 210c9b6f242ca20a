#include "TerminalForms.h"

#include <array>
#include <system_error>

namespace quelvano {
namespace {

using Words = std::vector<std::string>;

Words joined(Words head, const Words& command) {
    head.insert(head.end(), command.begin(), command.end());
    return head;
}

// Each form was run under Xvfb with a program recording its words and sleeping: the title shown, every
// word arriving unchanged (blanks, quotes, backslashes, a leading dash, non-ASCII), and the terminal
// lasting until the program ended, also with a window of the same terminal open already.
const std::array kForms{
    // --wait keeps the client until the program ends; "--" ends its options.
    TerminalForm{"gnome-terminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--wait", "--title", title, "--"}, command);
                 }},
    // --nofork keeps konsole in the foreground instead of handing the window to a running one.
    TerminalForm{"konsole",
                 [](const std::string& title, const Words& command) {
                     return joined({"--nofork", "-p", "tabtitle=" + title, "-e"}, command);
                 }},
    // --disable-server: a window of its own process; -x takes the rest of the words as the command.
    TerminalForm{"xfce4-terminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--disable-server", "-T", title, "-x"}, command);
                 }},
    TerminalForm{"mate-terminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--disable-factory", "-t", title, "-x"}, command);
                 }},
    // --no-remote: not handed to an lxterminal already running.
    TerminalForm{"lxterminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--no-remote", "-t", title, "-e"}, command);
                 }},
    // -t is xterm's Tektronix mode; -T is its title.
    TerminalForm{"xterm",
                 [](const std::string& title, const Words& command) {
                     return joined({"-T", title, "-e"}, command);
                 }},
    TerminalForm{"uxterm",
                 [](const std::string& title, const Words& command) {
                     return joined({"-T", title, "-e"}, command);
                 }},
    TerminalForm{"kitty",
                 [](const std::string& title, const Words& command) {
                     return joined({"-T", title}, command);
                 }},
    TerminalForm{"urxvt",
                 [](const std::string& title, const Words& command) {
                     return joined({"-title", title, "-e"}, command);
                 }},
    TerminalForm{"rxvt-unicode",
                 [](const std::string& title, const Words& command) {
                     return joined({"-title", title, "-e"}, command);
                 }},
    TerminalForm{"terminator",
                 [](const std::string& title, const Words& command) {
                     return joined({"--no-dbus", "-T", title, "-x"}, command);
                 }},
};

// Looked for on a first start after these, which take the job's own words.
constexpr std::array<std::string_view, 3> kJobWordTerminals{"stterm", "st", "alacritty"};

constexpr std::string_view kWrapperSuffix = ".wrapper";

} // namespace

std::optional<TerminalForm> knownTerminal(std::string_view fileName) {
    for (const TerminalForm& form : kForms)
        if (form.name == fileName)
            return form;
    return std::nullopt;
}

std::vector<std::string_view> knownTerminalNames() {
    std::vector<std::string_view> names;
    for (const TerminalForm& form : kForms)
        names.push_back(form.name);
    names.insert(names.end(), kJobWordTerminals.begin(), kJobWordTerminals.end());
    return names;
}

std::filesystem::path realTerminal(const std::filesystem::path& chosen) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(chosen, error);
    if (error)
        return chosen;
    const std::string name = real.filename().string();
    if (name.ends_with(kWrapperSuffix)) {
        std::filesystem::path wrapped = real;
        wrapped.replace_filename(name.substr(0, name.size() - kWrapperSuffix.size()));
        if (std::filesystem::exists(wrapped, error))
            return wrapped;
    }
    return real;
}

std::vector<std::string> terminalWords(const std::filesystem::path& terminal,
                                       const std::vector<std::string>& jobWords) {
    const std::optional<TerminalForm> form = knownTerminal(terminal.filename().string());
    const bool titledJob = jobWords.size() >= 4 && jobWords[0] == "-t" && jobWords[2] == "-e";
    if (!form || !titledJob)
        return jobWords;
    return form->words(jobWords[1], Words(jobWords.begin() + 3, jobWords.end()));
}

} // namespace quelvano
