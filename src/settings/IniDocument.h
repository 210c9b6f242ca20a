#pragma once

#include "SystemText.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelvano {

// Raised for a value that one line of the file cannot hold.
class IniValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The way a settings file stores its text, told by its first bytes as the Windows profile functions do.
enum class IniEncoding {
    Bytes,   // the program's own byte strings (with or without a UTF-8 byte-order mark)
    Utf16Le, // FF FE, as Notepad saves "Unicode"
    Utf16Be, // FE FF
};

// An INI file held in memory, read and written the way the Windows private-profile functions do, so
// that a file written by either can be read by the other. Every line not written through write() is
// kept byte for byte, and so are the file's own line ends.
//
// A line ends at CR, at LF or at CRLF, so files with Mac or mixed line ends read as Windows reads them.
// A UTF-16 file is read and written in UTF-16 with its byte-order mark; its text is given to the
// program as the program's byte strings: UTF-8 on Linux, and on Windows the ANSI code page, as
// GetPrivateProfileStringA gives it (a character the code page lacks comes as its nearest letter or as
// '?', one per UTF-16 unit).
class IniDocument {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    // newFileLineEnd is used when the bytes hold no line end of their own (a new or one-line file).
    explicit IniDocument(std::string_view bytes = {}, std::string_view newFileLineEnd = kPlatformLineEnd);

    // Names are compared without regard to case, and the first of duplicates counts. A value is
    // trimmed, loses one pair of matching outer quotes, and is cut to kMaxValueLength.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    // As read(), without the cut: what a value the cut would shorten really holds.
    std::optional<std::string> readWhole(std::string_view section, std::string_view key) const;

    // The section's key names, in lower case, in the file's order.
    std::vector<std::string> keyNames(std::string_view section) const;

    // How many different keys the section holds.
    std::size_t keyCount(std::string_view section) const;

    // Replaces the key's value where it stands, or adds the key at the end of its section, or the
    // section at the end of the file. Throws IniValueError for a value holding CR, LF or NUL.
    void write(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;

    IniEncoding encoding() const { return m_encoding; }

    // The text written after "key=" so that read() gives the value back unchanged.
    static std::string encodeValue(std::string_view value);

private:
    struct Line {
        std::string text;
        std::string end; // "\r\n", "\n", "\r", or empty for a last line without one
        // In a UTF-16 file, the text's own bytes, while the line is as it was loaded.
        std::optional<std::string> original;
    };

    struct Section {
        std::vector<Line> lines; // a named section starts with its header line
        std::unordered_map<std::string, std::size_t> keys;
    };

    void parse(std::string_view bytes);
    void parseUtf16(std::string_view bytes);
    void addLine(std::string text, std::string end, std::optional<std::string> original);
    std::string encoded(std::string_view text) const;
    Section& sectionForWrite(std::string_view name);
    void endLastLine();

    IniEncoding m_encoding = IniEncoding::Bytes;
    std::string m_byteOrderMark;
    std::string m_lineEnd;
    std::string m_tail;              // a last odd byte of a UTF-16 file
    std::vector<Section> m_sections; // the first holds the lines before any section
    std::unordered_map<std::string, std::size_t> m_sectionIndex;
};

} // namespace quelvano
