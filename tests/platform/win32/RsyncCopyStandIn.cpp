// Stands in for Cygwin's rsync where the program runs jobs with no terminal. It takes rsync's words as
// the Cygwin runtime would split them (by the tests' own splitter, not the program's), with /cygdrive
// paths, and copies the source into the destination as "-a" does, keeping each file's time: a source
// without a trailing "/" lands in a folder of its name. --delete-before also removes what the source lacks;
// --exclude leaves matching names alone on both sides, as rsync does without --delete-excluded. With -n it
// changes nothing and itemizes what still differs (-i); with -v it names each file it copies. File contents
// are compared, not times, except that -u leaves a file whose copy there is newer, and --existing leaves
// what is not there yet. --version answers as rsync does.
// QUELVANO_RSYNC_COMMANDS names a file to which it appends its raw parameter text, one line a run.
// With --log-file=F it keeps rsync's log in F as its receiving side writes it with -M--log-file-format=
// "%i %l %n%L": each item it changed, then the summary.
// QUELVANO_RSYNC_WINDOWS names a file to which it appends, once per run that copies, how many top-level
// windows the program that started it has at that moment: "windows: N".
#include "support/CygwinWords.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace fs = std::filesystem;

namespace {

// The parameter text: what follows the program in the command line Windows passed on.
std::string parameterText() {
    const std::string line = GetCommandLineA();
    std::size_t end = line.front() == '"' ? line.find('"', 1) : line.find(' ');
    end = end == std::string::npos ? line.size() : end + 1;
    return line.substr(end);
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "/cygdrive/C/x/y" as Windows names it; nothing else is a path a job may hand over.
std::optional<fs::path> windowsPath(const std::string& cygwinPath) {
    const std::string prefix = "/cygdrive/";
    if (!cygwinPath.starts_with(prefix) || cygwinPath.size() < prefix.size() + 1)
        return std::nullopt;
    const std::string rest = cygwinPath.substr(prefix.size() + 1);
    if (!rest.empty() && rest.front() != '/')
        return std::nullopt;
    return fs::path(cygwinPath.substr(prefix.size(), 1) + ":/" + rest.substr(rest.empty() ? 0 : 1));
}

// rsync's wildcards: "*" and "?" stop at "/", "**" does not.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
    if (pattern.empty())
        return text.empty();
    if (pattern.starts_with("**")) {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (wildcardMatch(pattern.substr(2), text.substr(skip)))
                return true;
        return false;
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip) {
            if (wildcardMatch(pattern.substr(1), text.substr(skip)))
                return true;
            if (skip < text.size() && text[skip] == '/')
                return false;
        }
        return false;
    }
    if (text.empty() || (pattern.front() == '?' ? text.front() == '/' : pattern.front() != text.front()))
        return false;
    return wildcardMatch(pattern.substr(1), text.substr(1));
}

// An exclusion as rsync reads it: one with no "/" but a trailing one matches a name at any depth; one with a
// "/" matches the path's end at a folder boundary, or its whole when it starts with "/".
bool excluded(const std::vector<std::string>& patterns, const std::string& path, bool isFolder) {
    for (std::string pattern : patterns) {
        if (pattern.ends_with("/")) {
            if (!isFolder)
                continue;
            pattern.pop_back();
        }
        if (pattern.starts_with("/")) {
            if (wildcardMatch(pattern.substr(1), path))
                return true;
            continue;
        }
        const std::size_t last = path.rfind('/');
        if (pattern.find('/') == std::string::npos && pattern.find("**") == std::string::npos) {
            if (wildcardMatch(pattern, last == std::string::npos ? path : path.substr(last + 1)))
                return true;
            continue;
        }
        for (std::size_t start = 0;;) {
            if (wildcardMatch(pattern, path.substr(start)))
                return true;
            const std::size_t slash = path.find('/', start);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    return false;
}

struct Item {
    std::string line;
    fs::path from;
    fs::path to;
};

struct Options {
    bool dryRun = false;
    bool verbose = false;
    bool itemize = false;
    bool deleteBefore = false;
    bool existingOnly = false;
    bool update = false;
    std::vector<std::string> excludes;
};

// What a run still has to do: deletions first, as --delete-before does them.
std::vector<Item> differences(const fs::path& source, const fs::path& target, const std::string& prefix,
                              const Options& options) {
    std::vector<Item> deletions;
    std::vector<Item> copies;
    if (options.deleteBefore && fs::exists(target))
        for (auto entry = fs::recursive_directory_iterator(target);
             entry != fs::recursive_directory_iterator(); ++entry) {
            const fs::path relative = fs::relative(entry->path(), target);
            const std::string named = prefix + relative.generic_string();
            if (excluded(options.excludes, named, entry->is_directory()))
                entry.disable_recursion_pending();
            else if (!fs::exists(source / relative))
                deletions.push_back({"*deleting   " + named, {}, entry->path()});
        }
    if (!fs::exists(target))
        copies.push_back({"cd+++++++++ " + prefix, source, target});
    for (auto entry = fs::recursive_directory_iterator(source); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path relative = fs::relative(entry->path(), source);
        const fs::path there = target / relative;
        if (excluded(options.excludes, prefix + relative.generic_string(), entry->is_directory()) ||
            (options.existingOnly && !fs::exists(there))) {
            entry.disable_recursion_pending();
            continue;
        }
        if (options.update && entry->is_regular_file() && fs::is_regular_file(there) &&
            fs::last_write_time(there) > fs::last_write_time(entry->path()))
            continue;
        if (entry->is_directory() && !fs::is_directory(there))
            copies.push_back(
                {"cd+++++++++ " + prefix + relative.generic_string() + "/", entry->path(), there});
        else if (entry->is_regular_file() && (!fs::exists(there) || readAll(entry->path()) != readAll(there)))
            copies.push_back({">f+++++++++ " + prefix + relative.generic_string(), entry->path(), there});
    }
    deletions.insert(deletions.end(), copies.begin(), copies.end());
    return deletions;
}

DWORD parentProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

// The program whose windows are counted, and how many it has; EnumWindows calls back one at a time.
DWORD g_starter = 0;
int g_windows = 0;

BOOL CALLBACK countWindow(HWND window, LPARAM /*unused*/) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char windowClass[64] = "";
    GetClassNameA(window, windowClass, sizeof windowClass);
    if (owner == g_starter || std::string(windowClass) == "TForm1")
        ++g_windows;
    return TRUE;
}

void reportWindows(const std::string& file) {
    g_starter = parentProcess();
    EnumWindows(&countWindow, 0);
    std::ofstream(file, std::ios::app | std::ios::binary) << "windows: " << g_windows << "\n";
}

} // namespace

int main() {
    const std::string parameters = parameterText();
    if (const char* commands = std::getenv("QUELVANO_RSYNC_COMMANDS"))
        std::ofstream(commands, std::ios::app | std::ios::binary) << parameters << "\n";
    const std::vector<std::string> words = quelvano::cygwin_words::split(parameters);
    if (words == std::vector<std::string>{"--version"}) {
        std::cout << "rsync  version 3.2.7  protocol version 31\n";
        return 0;
    }
    Options options;
    std::vector<std::string> paths;
    std::string logFile;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--exclude" && i + 1 < words.size())
            options.excludes.push_back(words[++i]);
        else if (word.starts_with("--exclude="))
            options.excludes.push_back(word.substr(word.find('=') + 1));
        else if (word == "--delete-before")
            options.deleteBefore = true;
        else if (word == "--existing")
            options.existingOnly = true;
        else if (word.starts_with("--out-format="))
            options.itemize = true; // "%i %n": the flags and the name, as -i prints them
        else if (word == "--no-perms" || word == "--no-owner" || word == "--no-group" ||
                 word.starts_with("--modify-window=") || word == "--force")
            continue; // owners, rights and times, which this stand-in does not compare, and folders in the
                      // way of a file, which no test has
        else if (word == "--filter" && i + 1 < words.size())
            ++i; // the rules that keep the drive's marker and the lixeira, which no test's source mirrors
                 // over
        else if (word == "--backup" || word.starts_with("--backup-dir="))
            continue; // the lixeira: the tests read its words from the record of the commands
        else if (word.starts_with("--log-file="))
            logFile = word.substr(11);
        else if (word.starts_with("-M"))
            continue; // words for the receiving side, which this stand-in is as well
        else if (word.starts_with("--")) {
            std::cerr << "rsync stand-in: unknown option " << word << "\n";
            return 1;
        } else if (word.starts_with("-")) {
            options.dryRun |= word.find('n') != std::string::npos;
            options.verbose |= word.find('v') != std::string::npos;
            options.itemize |= word.find('i') != std::string::npos;
            options.update |= word.find('u') != std::string::npos;
        } else
            paths.push_back(word);
    }
    if (paths.size() != 2) {
        std::cerr << "rsync stand-in: a source and a destination are wanted\n";
        return 1;
    }
    const std::optional<fs::path> source = windowsPath(paths[0]);
    const std::optional<fs::path> destination = windowsPath(paths[1]);
    if (!source || !destination) {
        std::cerr << "rsync stand-in: not a /cygdrive path: " << paths[0] << " " << paths[1] << "\n";
        return 1;
    }
    if (!fs::is_directory(*source) || !fs::is_directory(*destination)) {
        std::cerr << "rsync: change_dir \"" << paths[0] << "\" failed: No such file or directory (2)\n";
        return 23;
    }
    const std::string sourceName = fs::path(paths[0]).filename().string();
    const bool byName = !paths[0].ends_with("/");
    const fs::path target = byName ? *destination / sourceName : *destination;
    const std::string prefix = byName ? sourceName + "/" : "";

    const std::vector<Item> items = differences(*source, target, prefix, options);
    if (options.dryRun) {
        for (const Item& item : items)
            if (options.itemize)
                std::cout << item.line << "\n";
        return 0;
    }
    if (const char* windows = std::getenv("QUELVANO_RSYNC_WINDOWS"))
        reportWindows(windows);
    std::ofstream log;
    if (const std::optional<fs::path> logPath = windowsPath(logFile))
        log.open(*logPath, std::ios::app | std::ios::binary);
    constexpr const char* kReceiver = "2015/01/20 14:03:22 [2] ";
    log << kReceiver << "receiving file list\n";
    std::uintmax_t bytes = 0;
    for (const Item& item : items) {
        std::uintmax_t size = 0;
        if (item.from.empty())
            fs::remove_all(item.to);
        else if (fs::is_directory(item.from))
            fs::create_directories(item.to);
        else {
            fs::copy_file(item.from, item.to, fs::copy_options::overwrite_existing);
            fs::last_write_time(item.to, fs::last_write_time(item.from));
            size = fs::file_size(item.from);
            bytes += size;
            if (options.verbose)
                std::cout << item.line.substr(12) << "\n";
        }
        log << kReceiver << item.line.substr(0, 12) << size << " " << item.line.substr(12) << "\n";
    }
    log << kReceiver << "sent 0 bytes  received " << bytes << " bytes  total size " << bytes << "\n";
    return 0;
}
