// Stands in for Cygwin's rsync where the program runs jobs with no terminal. It takes rsync's words as
// the Cygwin runtime would split them, with /cygdrive paths, and mirrors the source into the destination
// as "--delete-before -a" does: a source without a trailing "/" lands in a folder of its name. With -n
// it changes nothing and itemizes what still differs (-i); with -v it names each file it copies.
// File contents are compared, not times. --exclude is not followed.
// With --log-file=F it keeps rsync's log in F as its receiving side writes it with -M--log-file-format=
// "%i %l %n%L": each item it changed, then the summary.
// QUELVANO_RSYNC_WINDOWS names a file to which it appends, once per run that copies, how many top-level
// windows the program that started it has at that moment: "windows: N".
#include "model/PathForm.h"
#include "run/CygwinCommandLine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace fs = std::filesystem;
using quelvano::PathStyle;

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

struct Item {
    std::string line;
    fs::path from;
    fs::path to;
};

// What a run still has to do: deletions first, as --delete-before does them.
std::vector<Item> differences(const fs::path& source, const fs::path& target, const std::string& prefix) {
    std::vector<Item> deletions;
    std::vector<Item> copies;
    if (fs::exists(target))
        for (const auto& entry : fs::recursive_directory_iterator(target)) {
            const fs::path relative = fs::relative(entry.path(), target);
            if (!fs::exists(source / relative))
                deletions.push_back({"*deleting   " + prefix + relative.generic_string(), {}, entry.path()});
        }
    if (!fs::exists(target))
        copies.push_back({"cd+++++++++ " + prefix, source, target});
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        const fs::path there = target / relative;
        if (entry.is_directory() && !fs::is_directory(there))
            copies.push_back(
                {"cd+++++++++ " + prefix + relative.generic_string() + "/", entry.path(), there});
        else if (entry.is_regular_file() && (!fs::exists(there) || readAll(entry.path()) != readAll(there)))
            copies.push_back({">f+++++++++ " + prefix + relative.generic_string(), entry.path(), there});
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
    const std::vector<std::string> words = quelvano::splitCommandLine(parameterText());
    bool dryRun = false;
    bool verbose = false;
    bool itemize = false;
    std::vector<std::string> paths;
    std::string logFile;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--exclude")
            ++i;
        else if (word.starts_with("--log-file="))
            logFile = word.substr(11);
        else if (word.starts_with("--") || word.starts_with("-M"))
            continue;
        else if (word.starts_with("-")) {
            dryRun |= word.find('n') != std::string::npos;
            verbose |= word.find('v') != std::string::npos;
            itemize |= word.find('i') != std::string::npos;
        } else
            paths.push_back(word);
    }
    if (paths.size() != 2) {
        std::cerr << "rsync stand-in: a source and a destination are wanted\n";
        return 1;
    }
    const fs::path source = quelvano::systemPath(paths[0], PathStyle::Cygwin);
    const fs::path destination = quelvano::systemPath(paths[1], PathStyle::Cygwin);
    if (!fs::is_directory(source) || !fs::is_directory(destination)) {
        std::cerr << "rsync: change_dir \"" << paths[0] << "\" failed: No such file or directory (2)\n";
        return 23;
    }
    const bool byName = !paths[0].ends_with("/");
    const fs::path target = byName ? destination / source.filename() : destination;
    const std::string prefix = byName ? source.filename().string() + "/" : "";

    const std::vector<Item> items = differences(source, target, prefix);
    if (dryRun) {
        for (const Item& item : items)
            if (itemize)
                std::cout << item.line << "\n";
        return 0;
    }
    if (const char* windows = std::getenv("QUELVANO_RSYNC_WINDOWS"))
        reportWindows(windows);
    std::ofstream log;
    if (!logFile.empty())
        log.open(quelvano::systemPath(logFile, PathStyle::Cygwin), std::ios::app | std::ios::binary);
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
            size = fs::file_size(item.from);
            bytes += size;
            if (verbose)
                std::cout << item.line.substr(12) << "\n";
        }
        log << kReceiver << item.line.substr(0, 12) << size << " " << item.line.substr(12) << "\n";
    }
    log << kReceiver << "sent 0 bytes  received " << bytes << " bytes  total size " << bytes << "\n";
    return 0;
}
