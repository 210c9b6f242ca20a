#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// The files the program keeps beside its settings (the history, the drives' and the jobs' records) and a
// drive's marker are its own. A link in the place of one, to a file of the user's or to one put there so
// that the program writes into it, is never written through: the link is replaced by a new file of the
// program's own, or the write refused, and the run's log says which. Each system opens them in its own way
// (posix/PosixOwnFile.cpp, win32/WinOwnFile.cpp).
namespace quelvano {

// Told a line for the run's log, such as linkReplacedLine's.
using LinkNotice = std::function<void(const std::string& line)>;

// A file opened to add to its end.
struct OwnFileOpened {
    std::FILE* file = nullptr; // none when it could not be opened
    bool created = false;      // made just now, so that its folder is synced too
    // Where the link that stood in its place pointed; none when there was no link.
    std::optional<std::string> replacedLink;
};

// Opens the file to add to its end, making it when it is missing. A link in its place is removed and a new
// file made; when the link cannot be removed, nothing is opened and `replacedLink` still names it.
OwnFileOpened appendToOwnFile(const std::string& path);

// A new, empty file at the path, for writing. Whatever file or link stood there (a temporary file a crash
// left, or a link put in its place) is removed first, never followed.
std::FILE* createOwnFile(const std::string& path);

// Where the link at the path points, as far as the system tells; none when the path is no link.
std::optional<std::string> linkAt(const std::string& path);

// " - O histórico /x/quelvano.log era um link para /y/outro; foi substituído por um arquivo novo"; `what`
// names the file ("O histórico").
std::string linkReplacedLine(const std::string& what, const std::string& path, const std::string& target);
// " - O histórico /x/quelvano.log é um link para /y/outro e não pôde ser substituído; nada foi gravado nele"
std::string linkRefusedLine(const std::string& what, const std::string& path, const std::string& target);

} // namespace quelvano
