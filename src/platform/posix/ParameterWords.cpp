#include "ParameterWords.h"

#include "run/CygwinCommandLine.h"

#include <QFile>
#include <QStringList>
#include <memory>
#include <unistd.h>

namespace quelvano {

void setExactWords(QProcess& process, const std::string& program, const std::vector<std::string>& words) {
    QStringList arguments;
    for (const std::string& word : words)
        arguments << QFile::decodeName(word.c_str());
    process.setProgram(QFile::decodeName(program.c_str()));
    process.setArguments(arguments);

    // The child runs the very bytes: made here, only handed to execv after the fork. Where that fails, the
    // child goes on to QProcess's own start, which fails the same way and reports it.
    auto bytes = std::make_shared<std::vector<std::string>>();
    bytes->push_back(program);
    bytes->insert(bytes->end(), words.begin(), words.end());
    auto argv = std::make_shared<std::vector<char*>>();
    for (std::string& word : *bytes)
        argv->push_back(word.data());
    argv->push_back(nullptr);
    process.setChildProcessModifier([bytes, argv] { ::execv(argv->front(), argv->data()); });
}

void setExactParameters(QProcess& process, const std::string& program, const std::string& parameters) {
    setExactWords(process, program, splitCommandLine(parameters));
}

} // namespace quelvano
