#include "IniDocument.h"

#include <algorithm>

namespace quelvano {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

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
    return trimmed(text.substr(1, close - 1));
}

std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trimmed(line.substr(0, equals));
}

std::size_t cutLength([[maybe_unused]] std::string_view value) {
    std::size_t cut = IniDocument::kMaxValueLength;
#ifndef _WIN32
    // Text is UTF-8 here: cut before a character rather than through it.
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(value[i]);
    };
    std::size_t lead = cut;
    while (lead > cut - 3 && (byte(lead) & 0xC0) == 0x80)
        --lead;
    if (lead != cut && byte(lead) >= 0xC0)
        cut = lead;
#endif
    return cut;
}

std::string decodeValue(std::string_view stored) {
    std::string_view value = trimmed(stored);
    if (wrappedInQuotes(value))
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniDocument::kMaxValueLength)
        value = value.substr(0, cutLength(value));
    return std::string(value);
}

} // namespace

IniDocument::IniDocument(std::string_view bytes, std::string_view newFileLineEnd)
    : m_lineEnd(newFileLineEnd) {
    m_sections.emplace_back();
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        m_byteOrderMark = kUtf8ByteOrderMark;
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    }
    parse(bytes);
}

void IniDocument::parse(std::string_view bytes) {
    if (const std::size_t firstEnd = bytes.find('\n'); firstEnd != std::string_view::npos)
        m_lineEnd = firstEnd > 0 && bytes[firstEnd - 1] == '\r' ? "\r\n" : "\n";

    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        std::string_view text = bytes.substr(0, newline);
        std::string_view end;
        if (newline != std::string_view::npos) {
            const bool crlf = !text.empty() && text.back() == '\r';
            if (crlf)
                text.remove_suffix(1);
            end = crlf ? "\r\n" : "\n";
            bytes.remove_prefix(newline + 1);
        } else {
            bytes = {};
        }

        if (const auto name = sectionName(text)) {
            m_sectionIndex.emplace(lowered(*name), m_sections.size());
            m_sections.emplace_back();
        } else if (m_sections.size() > 1) {
            // Keys before the first section belong to no section and cannot be read.
            if (const auto key = keyName(text))
                m_sections.back().keys.emplace(lowered(*key), m_sections.back().lines.size());
        }
        m_sections.back().lines.push_back({std::string(text), std::string(end)});
    }
}

std::optional<std::string> IniDocument::read(std::string_view section, std::string_view key) const {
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
    const std::string encoded = encodeValue(value);

    Section& s = sectionForWrite(section);
    const std::string name = lowered(key);
    if (const auto found = s.keys.find(name); found != s.keys.end()) {
        Line& line = s.lines[found->second];
        line.text = std::string(*keyName(line.text)) + '=' + encoded;
        return;
    }

    // After the section's last line that is not blank, so comments closing the section stay above.
    std::size_t at = s.lines.size();
    while (at > 1 && trimmed(s.lines[at - 1].text).empty())
        --at;
    if (s.lines[at - 1].end.empty())
        s.lines[at - 1].end = m_lineEnd;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at),
                   {std::string(key) + '=' + encoded, m_lineEnd});
    s.keys.emplace(name, at);
}

IniDocument::Section& IniDocument::sectionForWrite(std::string_view name) {
    const auto [found, added] = m_sectionIndex.emplace(lowered(name), m_sections.size());
    if (added) {
        endLastLine();
        Section s;
        s.lines.push_back({'[' + std::string(name) + ']', m_lineEnd});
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
            out.append(line.text).append(line.end);
    }
    return out;
}

} // namespace quelvano
