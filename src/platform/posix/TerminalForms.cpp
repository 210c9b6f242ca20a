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

// One program's words as a single text that a POSIX shell, or GLib's parser, splits back into them.
std::string quotedCommand(const Words& command) {
    std::string text;
    for (const std::string& word : command) {
        if (!text.empty())
            text += ' ';
        text += '\'';
        for (const char c : word)
            text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

// "\ooo" for every byte, which printf turns back into the byte.
std::string octalEscapes(const std::string& word) {
    std::string text;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        text += '\\';
        text += static_cast<char>('0' + (byte >> 6));
        text += static_cast<char>('0' + ((byte >> 3) & 7));
        text += static_cast<char>('0' + (byte & 7));
    }
    return text;
}

// -t is xterm's Tektronix mode; -T is its title. lxterm and uxterm are Debian's scripts that start xterm.
Words xtermWords(const std::string& title, const Words& command) {
    return joined({"-T", title, "-e"}, command);
}

Words rxvtWords(const std::string& title, const Words& command) {
    return joined({"-title", title, "-e"}, command);
}

// Every form was run under Xvfb with a program that records its words and sleeps: the title shown, each
// word arriving unchanged (blanks, quotes, backslashes, a leading dash, "[1]", non-ASCII, an empty word),
// and the terminal lasting until the program ended, also with a window of the same terminal open already.
// tests/e2e/run_terminals.py repeats this for each of them through the program (scripts/test-terminals).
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
                 },
                 true},
    // --disable-server: a window of its own process; -x takes the rest of the words as the command.
    TerminalForm{"xfce4-terminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--disable-server", "-T", title, "-x"}, command);
                 }},
    // --disable-factory, as --disable-server above.
    TerminalForm{"mate-terminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--disable-factory", "-t", title, "-x"}, command);
                 }},
    // --no-remote: not handed to an lxterminal already running.
    TerminalForm{"lxterminal",
                 [](const std::string& title, const Words& command) {
                     return joined({"--no-remote", "-t", title, "-e"}, command);
                 }},
    // --no-dbus: without it terminator hands the job to a running one, which never runs it.
    TerminalForm{"terminator",
                 [](const std::string& title, const Words& command) {
                     return joined({"--no-dbus", "-T", title, "-x"}, command);
                 }},
    // --new-process, as --disable-server above; tilix joins the words after -e itself, naively, so they go
    // as one quoted text. Its --title names the pane; the window reads "Tilix: Terminal".
    TerminalForm{"tilix",
                 [](const std::string& title, const Words& command) {
                     return Words{"--new-process", "--title=" + title, "-e", quotedCommand(command)};
                 }},
    // qterminal has no title option: the window reads "Shell No. 1".
    TerminalForm{"qterminal",
                 [](const std::string& /*title*/, const Words& command) { return joined({"-e"}, command); },
                 true},
    TerminalForm{"xterm", xtermWords},
    TerminalForm{"uxterm", xtermWords},
    TerminalForm{"lxterm", xtermWords},
    TerminalForm{"kitty",
                 [](const std::string& title, const Words& command) {
                     return joined({"-T", title}, command);
                 }},
    TerminalForm{"urxvt", rxvtWords},
    TerminalForm{"rxvt-unicode", rxvtWords},
};

// Looked for on a first start after these, which take the job's own words.
constexpr std::array<std::string_view, 3> kJobWordTerminals{"stterm", "st", "alacritty"};

constexpr std::string_view kWrapperSuffix = ".wrapper";

constexpr std::string_view kWordVariable = "QUELVANO_PALAVRA_";

} // namespace

std::optional<TerminalForm> knownTerminal(std::string_view fileName) {
    for (const TerminalForm& form : kForms)
        if (form.name == fileName)
            return form;
    return std::nullopt;
}

std::vector<std::string_view> knownTerminalNames() {
    std::vector<std::string_view> names;
    names.reserve(kForms.size() + kJobWordTerminals.size());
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

TerminalStart terminalWords(const std::filesystem::path& terminal, const std::string& title,
                            const Words& command) {
    const std::optional<TerminalForm> form = knownTerminal(terminal.filename().string());
    if (!form)
        return {joined({"-t", title, "-e"}, command), {}};
    if (!form->expandsNames)
        return {form->words(title, command), {}};
    // The shell's text holds no name such a terminal would replace: "$(" is left alone, and only
    // printenv reads the variables, by names given as its own words. Such a terminal hands its own
    // environment on through Qt's text, which would change bytes that are not UTF-8, so each byte goes
    // as printf's octal escape.
    TerminalStart start;
    std::string script = "exec";
    for (std::size_t i = 0; i < command.size(); ++i) {
        const std::string name = std::string(kWordVariable) + std::to_string(i);
        start.environment.emplace_back(name, octalEscapes(command[i]));
        script += " \"$(printf \"$(printenv " + name + ")\")\"";
    }
    start.words = form->words(title, {"/bin/sh", "-c", script});
    return start;
}

} // namespace quelvano
