#pragma once

#include "run/CygwinCommandLine.h"

#include <QStringList>
#include <string>

namespace quelvano {

// The program's words in a parameter text, split as the Cygwin runtime would split it for the program.
inline QStringList parameterWords(const std::string& parameters) {
    QStringList words;
    for (const std::string& word : splitCommandLine(parameters))
        words << QString::fromStdString(word);
    return words;
}

} // namespace quelvano
