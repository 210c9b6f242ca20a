/*
 * Builds one shell command that runs the settings probe under a chosen environment and user, and
 * collects its output and exit code.
 */
#include "SettingsFileRun.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvano::test {
namespace {

// Inside single quotes the shell leaves everything alone except the quote itself, so it's becomes
// 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word) {
        if (c == '\'')
            text += "'\\''";
        else
            text += c;
    }
    return text + "'";
}

} // namespace

bool runningAsRoot() {
    return ::geteuid() == 0;
}

ProbeResult runProbe(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     bool asUnprivileged) {
    std::string command = "env";
    for (const std::string& setting : environment) {
        // A setting must not be empty, since back() needs a character.
        if (setting.back() == '=')
            command += " -u " + quoted(setting.substr(0, setting.size() - 1));
        else
            command += ' ' + quoted(setting);
    }
    if (asUnprivileged && runningAsRoot())
        command += " setpriv --reuid=nobody --regid=nogroup --clear-groups";
    command += ' ' + quoted(SETTINGS_FILE_PROBE);
    for (const std::string& argument : arguments)
        command += ' ' + quoted(argument);
    // Errors from env or setpriv thus land in the output too.
    command += " 2>&1";

    ProbeResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace quelvano::test
