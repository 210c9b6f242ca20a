#include "CygwinCommandLine.h"

namespace quelvano {
namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isQuote(char c) {
    return c == '\'' || c == '"';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A drive letter and colon, or \\host\: the runtime then takes every backslash of the word literally.
bool startsLikeWindowsPath(std::string_view text) {
    if (text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == ':')
        return true;
    if (text.size() < 4 || text[0] != '\\' || text[1] != '\\')
        return false;
    const std::size_t hostEnd = text.find('\\', 2);
    return hostEnd != std::string_view::npos && hostEnd > 2;
}

// First pass of the runtime: cut the text into words at separators outside quotes. Quotes stay in the
// word for the second pass; "" inside a double-quoted section becomes \".
std::vector<std::string> cutWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        std::string word;
        while (i < n && !isSeparator(text[i])) {
            const char c = text[i++];
            word += c;
            if (c == '\'') {
                while (i < n && text[i] != '\'')
                    word += text[i++];
                if (i < n)
                    word += text[i++];
            } else if (c == '"') {
                while (i < n) {
                    if (text[i] == '\\') {
                        word += text[i++];
                        if (i < n)
                            word += text[i++];
                    } else if (text[i] == '"' && i + 1 < n && text[i + 1] == '"') {
                        word += "\\\"";
                        i += 2;
                    } else if (text[i] == '"') {
                        word += text[i++];
                        break;
                    } else {
                        word += text[i++];
                    }
                }
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool goesThroughGlobbing(std::string_view word) {
    return (!word.empty() && word[0] == '~') || word.find_first_of("?*[\"'(){}") != std::string_view::npos;
}

// Second pass: what the runtime's globbing step leaves of a word when nothing matches a file. It builds a
// pattern in which every quoted character is escaped with a backslash, then takes the escapes out again.
std::string unquoteWord(std::string_view word) {
    if (!goesThroughGlobbing(word))
        return std::string(word);

    const bool literalBackslashes = startsLikeWindowsPath(word) || (word.size() > 2 && isQuote(word[0]) &&
                                                                    startsLikeWindowsPath(word.substr(1)));
    std::string pattern;
    for (std::size_t s = 0; s < word.size(); ++s) {
        const char c = word[s];
        if (!isQuote(c)) {
            if (literalBackslashes && c == '\\')
                pattern += '\\';
            pattern += c;
            continue;
        }
        const char quote = c;
        while (s + 1 < word.size() && word[s + 1] != quote) {
            ++s;
            if (!literalBackslashes && word[s] == '\\' && s + 1 < word.size() &&
                (word[s + 1] == quote || word[s + 1] == '\\'))
                ++s;
            pattern += '\\';
            pattern += word[s];
        }
        if (s + 1 >= word.size())
            break;
        ++s; // the closing quote
    }

    // A backslash escapes the next character; a trailing one stays.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size())
            ++i;
        out += pattern[i];
    }
    return out;
}

// rsync's options whose value is the next word.
bool takesNextWord(const std::string& option) {
    return option == "--exclude" || option == "--filter";
}

// A bare word with a blank or a quote would reach the program split or changed.
std::string bareWhereItCan(const std::string& word) {
    return canStandBare(word) ? word : quoteValue(word);
}

} // namespace

std::string quoteValue(std::string_view value) {
    if (value.find_first_of("'\\") == std::string_view::npos)
        return "'" + std::string(value) + "'";

    std::string quoted = "'''";
    for (const char c : value) {
        if (c == '\\')
            quoted += "\\\\";
        else if (c == '\'')
            quoted += "'\"'\"'";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string quotedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + quoteValue(word);
    return text;
}

bool canStandBare(std::string_view value) {
    return !value.empty() && value.find_first_of(" \t\r\n'\"\\*?[]{}()~@") == std::string_view::npos;
}

std::string optionsText(const std::vector<std::string>& options) {
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += " " + bareWhereItCan(options[i]);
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

std::vector<std::string> splitCommandLine(std::string_view text) {
    std::vector<std::string> words = cutWords(text);
    for (std::string& word : words)
        word = unquoteWord(word);
    return words;
}

} // namespace quelvano
