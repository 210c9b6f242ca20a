/*
 * Turns rsync's log into counts, error lines, an exit code and the names of written files. feed
 * cuts the incoming bytes into lines and hands each to readLine, which updates the outcome; finish
 * does the same for an unended last line and belongs after the last feed. The free functions serve
 * the names and error lines gathered.
 */
#include "RsyncLog.h"

#include "ItemizedLine.h"

#include <array>
#include <charconv>
#include <utility>

namespace quelvano {
namespace {

// Width of the flags column of an item, such as ">f+++++++++"; the size starts one blank later, at
// index 12.
constexpr std::size_t kFlagsWidth = 11;

// The number in "(code 23)".
int codeIn(std::string_view text) {
    const std::size_t at = text.rfind("(code ");
    int code = 0;
    if (at != std::string_view::npos)
        std::from_chars(text.data() + at + 6, text.data() + text.size(), code);
    return code;
}

// "%i %l %n%L": the size stands between the flags and the name.
std::uint64_t sizeIn(std::string_view item) {
    std::uint64_t size = 0;
    if (item.size() > kFlagsWidth + 1)
        std::from_chars(item.data() + kFlagsWidth + 1, item.data() + item.size(), size);
    return size;
}

// "%i %l %n%L" of a regular file: the name follows the size, and nothing follows the name.
std::string_view nameAfterSize(std::string_view item) {
    // In ">f+++++++++ 120 a b.txt" the digits end at index 15, and the name is what follows that
    // blank: "a b.txt", inner blanks kept. Without a blank after the size the result is empty.
    const std::size_t size = item.find_first_not_of("0123456789", kFlagsWidth + 1);
    return size == std::string_view::npos || item[size] != ' ' ? std::string_view() : item.substr(size + 1);
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The system's error number that ends an error line: "... (30)".
int errorNumber(std::string_view line) {
    // The digits must reach the closing bracket: "(13)" gives 13, but "(publickey)" gives -1,
    // which stands for no number.
    if (!line.ends_with(')'))
        return -1;
    const std::size_t open = line.rfind('(');
    int number = -1;
    if (open == std::string_view::npos ||
        std::from_chars(line.data() + open + 1, line.data() + line.size() - 1, number).ptr !=
            line.data() + line.size() - 1)
        return -1;
    return number;
}

} // namespace

void RsyncLogReader::feed(std::string_view bytes) {
    if (!bytes.empty())
        m_readAnything = true;
    m_partial.append(bytes);
    std::size_t start = 0;
    for (std::size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1)
        readLine(std::string_view(m_partial).substr(start, end - start));
    // Erased only after the loop, because the views given to readLine point into m_partial. After
    // "ab\ncd", "ab" has been read and "cd" waits for the next piece.
    m_partial.erase(0, start);
}

void RsyncLogReader::finish() {
    if (!m_partial.empty())
        readLine(m_partial);
    m_partial.clear();
}

void RsyncLogReader::readLine(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const std::size_t open = line.find(" [");
    const std::size_t close = line.find("] ", open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return;
    // Holds the blank and both brackets, as " [123]", so it is never empty. While m_receiver is
    // still empty no item matches it, and items count only in one-side mode.
    const std::string_view pid = line.substr(open, close - open + 1);
    const std::string_view text = line.substr(close + 2);

    if (text.starts_with("receiving ") && m_receiver.empty()) {
        m_receiver = pid;
    } else if (text.starts_with("rsync error: ") || text.starts_with("rsync warning: ")) {
        m_outcome.errorLines.emplace_back(text);
        // The first non-zero code stays: 12 followed by 23 remains 12. A summary line sets `ended`
        // with code 0, which a later error may still replace.
        if (!m_outcome.ended || m_outcome.exitCode == 0)
            m_outcome.exitCode = codeIn(text);
        m_outcome.ended = true;
    } else if (text.starts_with("rsync: ")) {
        m_outcome.errorLines.emplace_back(text);
    } else if (text.starts_with("sent ") && text.find(" bytes  received ") != std::string_view::npos) {
        m_outcome.ended = true;
    } else if (pid == m_receiver || m_oneSideOnly) {
        const std::string item(text);
        if (isDeletionItem(item)) {
            ++m_outcome.deleted;
            if (!item.ends_with('/'))
                ++m_outcome.deletedFiles;
        } else if (isPendingItem(item)) {
            ++m_outcome.copied;
            if (item[1] == 'f') {
                m_outcome.bytes += sizeIn(text);
                // A "+" in the third column marks a newly created file; anything else means one
                // was already there.
                if (item[2] != '+')
                    ++m_outcome.replaced;
                // ">" marks a file received here. Sent files, marked "<", add to the counts but
                // not to writtenFiles.
                if (item[0] == '>')
                    if (const std::string_view name = nameAfterSize(text); !name.empty())
                        m_outcome.writtenFiles.push_back(unescapedName(name));
            }
        }
    }
}

// rsync writes a byte it would not print as "\#" and three octal digits, and a backslash that would
// read as such an escape as one itself, so every escape reads back to one byte.
std::string unescapedName(std::string_view logged) {
    std::string name;
    name.reserve(logged.size());
    for (std::size_t i = 0; i < logged.size(); ++i) {
        if (logged[i] == '\\' && i + 4 < logged.size() && logged[i + 1] == '#' &&
            isOctalDigit(logged[i + 2]) && isOctalDigit(logged[i + 3]) && isOctalDigit(logged[i + 4])) {
            // Three bits per digit: "\#012" gives 0, 8 and 2, so byte 10, a line break. The loop's
            // own step passes the fifth character.
            name += static_cast<char>(((logged[i + 2] - '0') << 6) | ((logged[i + 3] - '0') << 3) |
                                      (logged[i + 4] - '0'));
            i += 4;
        } else {
            name += logged[i];
        }
    }
    return name;
}

std::string errorReason(std::string_view line) {
    static constexpr std::array<std::pair<int, const char*>, 11> kReasons{{
        {2, "arquivo ou pasta não encontrado"},
        {5, "erro de entrada e saída no disco"},
        {13, "permissão negada"},
        {22, "nome inválido no destino"},
        {27, "arquivo grande demais para o destino"},
        {28, "sem espaço no destino"},
        {30, "destino somente leitura"},
        {36, "nome longo demais"},
        {38, "operação não suportada no destino"},
        {84, "nome com caracteres inválidos no destino"},
        {95, "operação não suportada no destino"},
    }};
    const int number = errorNumber(line);
    // A link the destination's file system cannot hold says so as "Function not implemented".
    if ((number == 38 || number == 95 || number == 1) && line.find("symlink") != std::string_view::npos)
        return "link simbólico não suportado";
    // Unknown numbers fall through to rsync's own words after the last ": ", such as "Operation
    // not permitted (1)", or to the whole line if it has none.
    for (const auto& [known, reason] : kReasons)
        if (known == number)
            return reason;
    const std::size_t colon = line.rfind(": ");
    return std::string(colon == std::string_view::npos ? line : line.substr(colon + 2));
}

} // namespace quelvano
