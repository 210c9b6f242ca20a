#pragma once

#include <QProcess>
#include <string>
#include <utility>
#include <vector>

namespace quelvano {

// Gives the process its program and its words, byte for byte: a folder name that is not UTF-8 (one carried
// over from Windows) reaches the program as it is stored, where QProcess would put a replacement character in
// its place. `environment` is added to the program's own, also byte for byte.
void setExactWords(QProcess& process, const std::string& program, const std::vector<std::string>& words,
                   const std::vector<std::pair<std::string, std::string>>& environment = {});

} // namespace quelvano
