#include "IniDocument.h"

#include <algorithm>

namespace quelvano {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// What the C-string functions see of a name or value: the text before its first NUL.
std::string_view beforeNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// The Windows profile functions also count Ctrl-Z as a blank.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view name) {
    std::string text(name);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool wrappedInQuotes(std::string_view text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// The name between "[" and the last "]", trimmed, when the line opens a section.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return std::nullopt;
    return beforeNul(trimmed(text.substr(1, close - 1)));
}

std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return beforeNul(trimmed(line.substr(0, equals)));
}

std::string decodeValue(std::string_view stored) {
    std::string_view value = beforeNul(trimmed(stored));
    if (wrappedInQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

IniDocument::IniDocument(std::string_view bytes, std::string_view newFileLineEnd)
    : m_lineEnd(newFileLineEnd) {
    m_sections.emplace_back();
    for (const auto& [mark, encoding] : {std::pair{kUtf8ByteOrderMark, IniEncoding::Bytes},
                                         std::pair{kUtf16LeByteOrderMark, IniEncoding::Utf16Le},
                                         std::pair{kUtf16BeByteOrderMark, IniEncoding::Utf16Be}}) {
        if (bytes.substr(0, mark.size()) == mark) {
            m_byteOrderMark = mark;
            m_encoding = encoding;
            bytes.remove_prefix(mark.size());
            break;
        }
    }
    if (m_encoding == IniEncoding::Bytes)
        parse(bytes);
    else
        parseUtf16(bytes);

    // New lines take the first line end of the file.
    for (const Section& s : m_sections) {
        const auto ended =
            std::find_if(s.lines.begin(), s.lines.end(), [](const Line& l) { return !l.end.empty(); });
        if (ended != s.lines.end()) {
            m_lineEnd = ended->end;
            break;
        }
    }
}

// A line ends at CR, at LF, or at CRLF.
void IniDocument::parse(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::string_view text = bytes.substr(0, bytes.find_first_of("\r\n"));
        std::size_t endLength = 0;
        if (text.size() < bytes.size())
            endLength = bytes.substr(text.size(), 2) == "\r\n" ? 2 : 1;
        addLine(std::string(text), std::string(bytes.substr(text.size(), endLength)), std::nullopt);
        bytes.remove_prefix(text.size() + endLength);
    }
}

void IniDocument::parseUtf16(std::string_view bytes) {
    // A last odd byte is no character: it is kept as it is.
    m_tail = bytes.substr(bytes.size() & ~std::size_t(1));
    bytes.remove_suffix(m_tail.size());
    const bool bigEndian = m_encoding == IniEncoding::Utf16Be;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }

    std::u16string_view rest = units;
    std::size_t offset = 0;
    while (!rest.empty()) {
        const std::u16string_view text = rest.substr(0, rest.find_first_of(u"\r\n"));
        std::size_t endLength = 0;
        if (text.size() < rest.size())
            endLength = rest.substr(text.size(), 2) == u"\r\n" ? 2 : 1;
        std::string end;
        for (char16_t unit : rest.substr(text.size(), endLength))
            end += static_cast<char>(unit);
        addLine(fromUtf16(text), std::move(end), std::string(bytes.substr(2 * offset, 2 * text.size())));
        offset += text.size() + endLength;
        rest.remove_prefix(text.size() + endLength);
    }
}

void IniDocument::addLine(std::string text, std::string end, std::optional<std::string> original) {
    if (const auto name = sectionName(text)) {
        m_sectionIndex.emplace(lowered(*name), m_sections.size());
        m_sections.emplace_back();
    } else if (m_sections.size() > 1) {
        // Keys before the first section belong to no section and cannot be read.
        if (const auto key = keyName(text))
            m_sections.back().keys.emplace(lowered(*key), m_sections.back().lines.size());
    }
    m_sections.back().lines.push_back({std::move(text), std::move(end), std::move(original)});
}

std::string IniDocument::encoded(std::string_view text) const {
    if (m_encoding == IniEncoding::Bytes)
        return std::string(text);
    const bool bigEndian = m_encoding == IniEncoding::Utf16Be;
    std::string out;
    for (const char16_t unit : toUtf16(text)) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

std::optional<std::string> IniDocument::read(std::string_view section, std::string_view key) const {
    std::optional<std::string> value = readWhole(section, key);
    if (value && value->size() > kMaxValueLength)
        value->resize(cutLength(*value, kMaxValueLength));
    return value;
}

std::optional<std::string> IniDocument::readWhole(std::string_view section, std::string_view key) const {
    const auto found = m_sectionIndex.find(lowered(section));
    if (found == m_sectionIndex.end())
        return std::nullopt;
    const Section& s = m_sections[found->second];
    const auto line = s.keys.find(lowered(key));
    if (line == s.keys.end())
        return std::nullopt;
    const std::string& text = s.lines[line->second].text;
    return decodeValue(std::string_view(text).substr(text.find('=') + 1));
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const {
    std::vector<std::pair<std::size_t, std::string>> ordered;
    if (const auto found = m_sectionIndex.find(lowered(section)); found != m_sectionIndex.end())
        for (const auto& [name, line] : m_sections[found->second].keys)
            ordered.emplace_back(line, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> names;
    names.reserve(ordered.size());
    for (auto& entry : ordered)
        names.push_back(std::move(entry.second));
    return names;
}

std::size_t IniDocument::keyCount(std::string_view section) const {
    const auto found = m_sectionIndex.find(lowered(section));
    return found == m_sectionIndex.end() ? 0 : m_sections[found->second].keys.size();
}

std::string IniDocument::encodeValue(std::string_view value) {
    const bool changedByReading = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    if (changedByReading || wrappedInQuotes(value))
        return '"' + std::string(value) + '"';
    return std::string(value);
}

void IniDocument::write(std::string_view section, std::string_view key, std::string_view value) {
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw IniValueError("the value of " + std::string(key) + " holds a line break");
    const std::string stored = encodeValue(value);

    Section& s = sectionForWrite(section);
    const std::string name = lowered(key);
    if (const auto found = s.keys.find(name); found != s.keys.end()) {
        Line& line = s.lines[found->second];
        line.text = std::string(*keyName(line.text)) + '=' + stored;
        line.original.reset();
        return;
    }

    // After the section's last line that is not blank, so comments closing the section stay above.
    std::size_t at = s.lines.size();
    while (at > 1 && trimmed(s.lines[at - 1].text).empty())
        --at;
    if (s.lines[at - 1].end.empty())
        s.lines[at - 1].end = m_lineEnd;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at),
                   {std::string(key) + '=' + stored, m_lineEnd, std::nullopt});
    s.keys.emplace(name, at);
}

IniDocument::Section& IniDocument::sectionForWrite(std::string_view name) {
    const auto [found, added] = m_sectionIndex.emplace(lowered(name), m_sections.size());
    if (added) {
        endLastLine();
        Section s;
        s.lines.push_back({'[' + std::string(name) + ']', m_lineEnd, std::nullopt});
        m_sections.push_back(std::move(s));
    }
    return m_sections[found->second];
}

void IniDocument::endLastLine() {
    const auto last = std::find_if(m_sections.rbegin(), m_sections.rend(),
                                   [](const Section& s) { return !s.lines.empty(); });
    if (last != m_sections.rend() && last->lines.back().end.empty())
        last->lines.back().end = m_lineEnd;
}

std::string IniDocument::bytes() const {
    std::string out = m_byteOrderMark;
    for (const Section& s : m_sections) {
        for (const Line& line : s.lines)
            out.append(line.original ? *line.original : encoded(line.text)).append(encoded(line.end));
    }
    return out + m_tail;
}

} // namespace quelvano
