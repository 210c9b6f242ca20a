#pragma once

#include <string>
#include <vector>

namespace quelvano {

// The non-empty lines of a program's output, without their line ends (LF or CRLF).
std::vector<std::string> outputLines(const std::string& text);

// One line of rsync's itemized list (-i), as a dry run prints it.

// Something a run would still change: a transfer (< >), a local creation (c), a hard link (h), or a
// deletion. A line starting with "." only touches attributes, which some destinations cannot keep; the
// data is there, so it does not count. Nor does rsync's own chatter.
bool isPendingItem(const std::string& line);

bool isDeletionItem(const std::string& line);

// The item's path as rsync wrote it after its flags ("l -> alvo" for a link).
std::string itemName(const std::string& line);

// A name as rsync printed it, back to its bytes: rsync writes a control character (a newline, say), a byte
// the locale cannot show, and a backslash that would read as such an escape, as "\#" and three octal digits.
std::string unescapedName(const std::string& printed);

} // namespace quelvano
