/*
 * Reads rsync's itemized output: cuts it into lines, picks those that stand for work left to do,
 * and gets each item's name from them. itemName expects a line that isPendingItem accepted, since
 * it skips the flags by width alone.
 */
#include "ItemizedLine.h"

#include <string_view>

namespace quelvano {
namespace {

constexpr std::size_t kFlagsWidth = 11; // "YXcstpoguax"
constexpr std::string_view kDeleting = "*deleting";

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

} // namespace

std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        // When the last line has no line end, this goes past the size and ends the loop.
        start = end + 1;
    }
    return lines;
}

bool isDeletionItem(const std::string& line) {
    return line.starts_with(kDeleting);
}

bool isPendingItem(const std::string& line) {
    if (isDeletionItem(line))
        return true;
    // The space must come right after the eleven flags, as in ">f+++++++++ a.txt"; other text that
    // happens to start with "c" or "h" rarely has it there.
    if (line.size() <= kFlagsWidth || line[kFlagsWidth] != ' ')
        return false;
    return line[0] == '<' || line[0] == '>' || line[0] == 'c' || line[0] == 'h';
}

std::string itemName(const std::string& line) {
    const std::size_t start =
        line.find_first_not_of(' ', isDeletionItem(line) ? kDeleting.size() : kFlagsWidth);
    return start == std::string::npos ? line : line.substr(start);
}

std::string unescapedName(const std::string& printed) {
    std::string name;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // The bound keeps all three digits inside the text. "\#012" becomes 0*64 + 1*8 + 2 = 10, a
        // newline; an incomplete escape is copied as it stands.
        const bool escape = i + 4 < printed.size() && printed.compare(i, 2, "\\#") == 0 &&
                            isOctal(printed[i + 2]) && isOctal(printed[i + 3]) && isOctal(printed[i + 4]);
        if (!escape) {
            name += printed[i];
            continue;
        }
        name += static_cast<char>((printed[i + 2] - '0') * 64 + (printed[i + 3] - '0') * 8 +
                                  (printed[i + 4] - '0'));
        i += 4;
    }
    return name;
}

} // namespace quelvano
