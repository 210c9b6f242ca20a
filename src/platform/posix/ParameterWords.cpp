#include "ParameterWords.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace quelvano {

void setExactWords(QProcess& process, const std::string& program, const std::vector<std::string>& words,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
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
    // The environment is made here too: the child may only call what is safe after a fork.
    auto variables = std::make_shared<std::vector<std::string>>();
    for (const auto& [name, value] : environment)
        variables->emplace_back(name).append(1, '=').append(value);
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const auto& added) { return added.first == name; }))
            variables->emplace_back(text);
    }
    auto envp = std::make_shared<std::vector<char*>>();
    for (std::string& variable : *variables)
        envp->push_back(variable.data());
    envp->push_back(nullptr);
    process.setChildProcessModifier(
        [bytes, argv, variables, envp] { ::execve(argv->front(), argv->data(), envp->data()); });
}

} // namespace quelvano
