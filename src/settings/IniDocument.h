#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelvano {

#ifdef _WIN32
inline constexpr std::string_view kPlatformLineEnd = "\r\n";
#else
inline constexpr std::string_view kPlatformLineEnd = "\n";
#endif

// Raised for a value that one line of the file cannot hold.
class IniValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An INI file held in memory, read and written the way the Windows private-profile functions do, so
// that a file written by either can be read by the other. Every line not written through write() is
// kept byte for byte, and so are the file's own line ends.
class IniDocument {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    // newFileLineEnd is used when the bytes hold no line end of their own (a new or one-line file).
    explicit IniDocument(std::string_view bytes = {}, std::string_view newFileLineEnd = kPlatformLineEnd);

    // Names are compared without regard to case, and the first of duplicates counts. A value is
    // trimmed, loses one pair of matching outer quotes, and is cut to kMaxValueLength.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;

    // How many different keys the section holds.
    std::size_t keyCount(std::string_view section) const;

    // Replaces the key's value where it stands, or adds the key at the end of its section, or the
    // section at the end of the file. Throws IniValueError for a value holding CR, LF or NUL.
    void write(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;

    // The text written after "key=" so that read() gives the value back unchanged.
    static std::string encodeValue(std::string_view value);

private:
    struct Line {
        std::string text;
        std::string end; // "\r\n", "\n", or empty for a last line without one
    };

    struct Section {
        std::vector<Line> lines; // a named section starts with its header line
        std::unordered_map<std::string, std::size_t> keys;
    };

    void parse(std::string_view bytes);
    Section& sectionForWrite(std::string_view name);
    void endLastLine();

    std::string m_byteOrderMark;
    std::string m_lineEnd;
    std::vector<Section> m_sections; // the first holds the lines before any section
    std::unordered_map<std::string, std::size_t> m_sectionIndex;
};

} // namespace quelvano
