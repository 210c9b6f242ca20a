#pragma once

#include <string>

namespace quelvano {

// Paths as text, on the system's own separators ("\" and "/" on Windows); nothing here looks at a disk.

// `name` inside `folder`.
std::string joinedPath(const std::string& folder, const std::string& name);
// The folder a path lies in; "." for a bare name. A root keeps its separator ("/", and "C:\\" on Windows).
std::string folderOf(const std::string& path);
// The path with its last name's extension replaced by `extension` (".log"), or given it when it has none.
std::string withExtension(const std::string& path, const std::string& extension);

} // namespace quelvano
