#pragma once

// The words a Cygwin program gets from its Windows command line, by the Cygwin runtime's rules (its
// start-up code's build_argv, quoted and globify), with nothing expanded against files. Written apart from
// the program's own splitter, line by line after tests/ui/win32/wine/cygwin_words.py, so that tests judge the
// program's quoting by the runtime's rules and not by the program's own reading of them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quelvano::cygwin_words {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool isWindowsPath(std::string_view text) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return (text.size() >= 2 && letter(text[0]) && text[1] == ':') || text.starts_with("\\\\");
}

// Cuts the text at blanks outside quotes; quoted sections join the text around them.
inline std::vector<std::string> rawWords(std::string_view text) {
    std::vector<std::string> words;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto next = [&](std::size_t at) {
        return at + 1 < n ? text[at + 1] : '\0';
    };
    while (true) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            return words;
        const std::size_t start = i;
        while (i < n && !isBlank(text[i])) {
            if (text[i] != '\'' && text[i] != '"') {
                ++i;
                continue;
            }
            const char quote = text[i++];
            while (i < n) {
                if (quote == '"' && (text[i] == '\\' || text[i] == '"') && next(i) == '"')
                    i += 2;
                else if (text[i] == quote)
                    break;
                else
                    ++i;
            }
            ++i;
        }
        words.emplace_back(text.substr(start, std::min(i, n) - start));
    }
}

// Removes the quotes and escapes of a word that holds quotes or wildcards.
inline std::string globify(const std::string& raw) {
    if (raw.find_first_of("?*[\"'(){}") == std::string::npos && !raw.starts_with("~"))
        return raw;
    const std::size_t firstQuote = raw.find_first_of("'\"");
    const bool literal =
        isWindowsPath(raw) || (firstQuote != std::string::npos && isWindowsPath(raw.substr(firstQuote + 1)));
    std::string out;
    char quote = '\0';
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const bool hasNext = i + 1 < raw.size();
        const char following = hasNext ? raw[i + 1] : '\0';
        const bool escape = c == '\\' && !literal && hasNext;
        if (quote == '\0') {
            if (c == '\'' || c == '"')
                quote = c;
            else if (escape && following != '\'' && following != '"') {
                out += following;
                ++i;
            } else if (!escape)
                out += c;
        } else if (c == quote) {
            if (quote == '"' && following == '"') {
                out += '"';
                ++i;
            } else
                quote = '\0';
        } else if (escape && (following == quote || following == '\\')) {
            out += following;
            ++i;
        } else
            out += c;
    }
    return out;
}

// The words of a command line, the program's own first.
inline std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> words;
    for (const std::string& raw : rawWords(text))
        words.push_back(globify(raw));
    return words;
}

} // namespace quelvano::cygwin_words
