#pragma once

#include <QString>
#include <string>

namespace quelvano {

// How the window shows text kept as bytes: UTF-8 as it is, and anything else as cp1252, the code page of
// the Windows program whose settings files are carried over. Only for showing: the bytes stay as they are.
QString shownText(const std::string& bytes);

} // namespace quelvano
