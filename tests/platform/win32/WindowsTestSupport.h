#pragma once

#include <functional>
#include <optional>
#include <string>
#include <windows.h>

namespace quelvano::wintest {

// Runs the thread's message loop, sleeping until a message comes, until done() holds or the time is up.
// Returns whether done() held.
bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// The folder of the running test program, without a trailing "\".
std::string programFolder();

// A fresh, empty folder for one test, removed with its files when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + '\\' + name; }

private:
    std::string m_path;
};

std::optional<std::string> readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The user and kernel time the process has used so far, in seconds.
double processCpuSeconds();

// True under Wine, which names its files on the Unix side as well.
bool underWine();

// A link at `at` to `target`. Windows makes one with CreateSymbolicLinkA; Wine makes none there, so under
// Wine it is a Unix link, which Wine shows unlike Windows: a link to a folder as a reparse point with no
// tag, a link to a file as a plain file, and deleting either through Windows' functions deletes what it
// points to.
void makeLink(const std::string& target, const std::string& at, bool folder);

// Removes a folder holding such links; under Wine from the Unix side, so that no link is followed.
void removeLinkedFolder(const std::string& folder);

// Sets an environment variable for this process and the programs it starts, and restores it at the end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace quelvano::wintest
