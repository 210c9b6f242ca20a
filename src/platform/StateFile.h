#pragma once

#include "OwnFile.h"

#include <string>

namespace quelvano {

// The bytes of a small state file beside the settings; empty when it cannot be read.
std::string readStateFile(const std::string& path);

// Writes the whole file or nothing: a write cut short leaves the old one. A link in the file's place is
// replaced by the new file, never written through, and `notice` told so.
bool replaceStateFile(const std::string& path, const std::string& bytes, const LinkNotice& notice = {});

} // namespace quelvano
