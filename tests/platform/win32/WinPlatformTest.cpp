#include "WindowsTestSupport.h"
#include "platform/win32/WinClock.h"
#include "platform/win32/WinMutexClaim.h"
#include "platform/win32/WinProgramPath.h"
#include "platform/win32/WinSettingsFile.h"
#include "platform/win32/WinShutdown.h"
#include "platform/win32/WinVolumeFacts.h"
#include "support/IndiaTime.h"

#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quelvano {
namespace {

using namespace wintest;

std::string lowered(std::string text) {
    // The cast matters for bytes from 0x80 up: a negative char other than EOF is outside what
    // tolower accepts.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(WinProgramPath, IsTheFullPathOfTheRunningProgram) {
    const std::string path = runningProgramPath();
    ASSERT_GE(path.size(), 3u);
    // Any drive letter will do, but the path must be absolute; the size check above keeps substr
    // within range.
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_TRUE(lowered(path).ends_with("\\windows_platform_tests.exe")) << path;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(WinSettingsFile, LivesBesideTheProgramWithTheIniExtension) {
    // Only a dot in the last part of the path starts an extension. "C:\Ferra.mentas\copia"
    // therefore gains ".ini" and keeps its folder name, and "copia.old.exe" loses just ".exe".
    // With "C:copia.exe" the drive prefix stays without a backslash being added.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Ferramentas\\copia.exe", "C:\\Ferramentas\\copia.ini"},
        {"C:\\Ferramentas\\copia", "C:\\Ferramentas\\copia.ini"},
        {"C:\\Ferra.mentas\\copia", "C:\\Ferra.mentas\\copia.ini"},
        {"C:\\Ferramentas\\copia.old.exe", "C:\\Ferramentas\\copia.old.ini"},
        {"C:copia.exe", "C:copia.ini"},
    };
    for (const auto& [program, ini] : cases)
        EXPECT_EQ(settingsPathBeside(program), ini);
}

TEST(WinSettingsFile, AMissingFileReadsAsNothingAndTheFirstSaveMakesIt) {
    ScratchFolder folder("settings-new");
    WinSettingsFile file(folder.file("quelvano.ini"));
    EXPECT_EQ(file.path(), folder.file("quelvano.ini"));
    EXPECT_EQ(file.read().found, SettingsRead::Found::NoFile);
    // A missing folder counts the same as a missing file.
    EXPECT_EQ(WinSettingsFile(folder.file("gone") + "\\quelvano.ini").read().found,
              SettingsRead::Found::NoFile);

    // The null is appended as a char, so it becomes part of the string instead of ending it.
    // Together with the CR LF pairs and the bytes above 0x7F, it shows up any text-mode
    // translation, re-encoding or cut at the first null, on saving or on reading.
    const std::string bytes = std::string("[MAIN]\r\nlastrun=20/01/2015\r\n") + '\0' + "\xE7\xE3o\r\n";
    file.replace(bytes);
    const SettingsRead read = file.read();
    EXPECT_EQ(read.found, SettingsRead::Found::Bytes);
    EXPECT_EQ(read.bytes, bytes);
    EXPECT_EQ(read.file, file.path());
    EXPECT_EQ(readFile(file.path()), bytes);
}

// A file another program holds without sharing is there: it is no first start, and the system says why.
TEST(WinSettingsFile, AFileHeldWithoutSharingReadsAsUnreadableWithTheSystemsWords) {
    ScratchFolder folder("settings-held");
    const std::string path = folder.file("quelvano.ini");
    ASSERT_TRUE(writeFile(path, "[MAIN]\r\n"));
    // Share mode 0 makes other attempts to open the file fail until this handle is closed.
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const SettingsRead read = WinSettingsFile(path).read();
    // Closed before the checks, because the last one opens the file again to see that its content
    // is unchanged.
    CloseHandle(held);
    EXPECT_EQ(read.found, SettingsRead::Found::Unreadable);
    EXPECT_EQ(read.file, path);
    EXPECT_FALSE(read.reason.empty());
    // System message texts normally end in a line break, which must not reach the reason.
    EXPECT_NE(read.reason.back(), '\n');
    EXPECT_EQ(readFile(path), "[MAIN]\r\n");
}

TEST(WinSettingsFile, ASaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    ScratchFolder folder("settings-replace");
    const std::string path = folder.file("quelvano.ini");
    // The old content is far longer than the new, so a save that wrote over it without truncating
    // would leave a tail of x's.
    ASSERT_TRUE(writeFile(path, std::string(100000, 'x')));
    WinSettingsFile file(path);
    file.replace("[JOBS]\r\njobscount=0\r\n");
    EXPECT_EQ(readFile(path), "[JOBS]\r\njobscount=0\r\n");

    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder.path() + "\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The exact list proves two things at once: the settings file is still there, and nothing else
    // was left beside it.
    EXPECT_EQ(names, std::vector<std::string>{"quelvano.ini"});
}

TEST(WinSettingsFile, ARefusedSaveRaisesTheErrorAndKeepsTheOldFile) {
    ScratchFolder folder("settings-refused");
    const std::string missingFolder = folder.file("gone") + "\\quelvano.ini";
    WinSettingsFile nowhere(missingFolder);
    try {
        nowhere.replace("[MAIN]\r\n");
        FAIL() << "the save went through";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missingFolder);
    }

    // A folder standing where the file should be cannot be replaced by a file.
    const std::string blocked = folder.file("blocked.ini");
    ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr));
    ASSERT_TRUE(writeFile(blocked + "\\keep.txt", "old"));
    WinSettingsFile file(blocked);
    EXPECT_THROW(file.replace("[MAIN]\r\n"), SettingsWriteError);
    EXPECT_EQ(readFile(blocked + "\\keep.txt"), "old");
    // A folder at the path is something that exists, so it must not read as NoFile, which stands
    // for a first start.
    EXPECT_EQ(file.read().found, SettingsRead::Found::Unreadable);
    DeleteFileA((blocked + "\\keep.txt").c_str());
}

// "shutdown -a" withdraws whatever shutdown Windows holds, one someone else scheduled too: it runs only
// to withdraw this program's own request.
TEST(WinShutdown, RunsTheShutdownCommandOfWindowsAndAbortsOnlyItsOwnRequest) {
    // "starts" is what the launcher answers. A cancel sends "shutdown -a" only after a request
    // that did start, and only once: the second cancel finds nothing left to withdraw.
    const struct {
        const char* name;
        std::vector<std::string> steps; // "request" or "cancel"
        bool starts;
        std::vector<std::string> commands;
    } cases[] = {
        {"a request, then cancelled", {"request", "cancel"}, true, {"shutdown -t 10 -s", "shutdown -a"}},
        {"a countdown cancelled before any request", {"cancel"}, true, {}},
        {"cancelled twice", {"request", "cancel", "cancel"}, true, {"shutdown -t 10 -s", "shutdown -a"}},
        {"a request that could not start", {"request", "cancel"}, false, {"shutdown -t 10 -s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> commands;
        // Records the line before answering, so a command that fails to start is still listed.
        // Nothing is really launched, and the test cannot shut the machine down.
        WinShutdown shutdown([&](const std::string& commandLine) {
            commands.push_back(commandLine);
            return c.starts;
        });
        std::vector<std::string> refusals;
        for (const std::string& step : c.steps) {
            if (step == "request")
                shutdown.requestShutdown([&](const std::string& reason) { refusals.push_back(reason); });
            else
                shutdown.cancelShutdown();
        }
        EXPECT_EQ(commands, c.commands);
        // A failed start calls the refusal handler exactly once; a successful one never calls it.
        EXPECT_EQ(refusals.size(), c.starts ? 0U : 1U);
    }

    std::vector<std::string> refusals;
    WinShutdown unstartable([](const std::string&) { return false; });
    unstartable.requestShutdown([&](const std::string& reason) { refusals.push_back(reason); });
    EXPECT_EQ(refusals, std::vector<std::string>{"o comando \"shutdown -t 10 -s\" não pôde ser iniciado"});
}

TEST(WinShutdown, TheCommandLineStartsWithoutBeingWaitedFor) {
    ScratchFolder folder("command-line");
    const std::string record = folder.file("command-line.txt");
    const std::string done = folder.file("done");
    ScopedVariable recordTo("QUELVANO_STANDIN_RECORD", record);
    ScopedVariable sleepFor("QUELVANO_STANDIN_SLEEP_MS", "1500");
    ScopedVariable markDone("QUELVANO_STANDIN_DONE", done);

    const std::string standIn = programFolder() + "\\quelvano_terminal_stand_in.exe";
    ASSERT_TRUE(startCommandLine('"' + standIn + "\" -t 10 -s"));
    EXPECT_FALSE(fileExists(done)) << "the command was waited for";

    // Waits 5 s at most, 250 rounds of 20 ms, and stops as soon as the file appears.
    for (int i = 0; i < 250 && !fileExists(done); ++i)
        Sleep(20);
    ASSERT_TRUE(fileExists(done));
    EXPECT_EQ(readFile(record), '"' + standIn + "\" -t 10 -s");

    EXPECT_FALSE(startCommandLine('"' + folder.file("no-such-program.exe") + "\" -t 10 -s"));
}

TEST(WinMutexClaim, OneHolderPerSettingsFileUntilItLetsGo) {
    auto first = std::make_unique<WinMutexClaim>("C:\\Ferramentas\\quelvano.ini");
    ASSERT_TRUE(first->claim());
    // Claiming again is not a conflict with oneself: the same object gets true both times.
    EXPECT_TRUE(first->claim()) << "the holder keeps its hold";
    // The same file named in another case or with other slashes is the same file.
    WinMutexClaim second("c:/ferramentas/QUELVANO.INI");
    EXPECT_FALSE(second.claim());
    WinMutexClaim other("C:\\Outra\\quelvano.ini");
    EXPECT_TRUE(other.claim());

    // Destroying the holder lets go of the claim. The object refused earlier can then succeed, so
    // a refusal must not be remembered.
    first.reset();
    EXPECT_TRUE(second.claim());
}

// The window keeps out a second window only; it takes the run's mutex only while it runs jobs.
TEST(WinMutexClaim, TheWindowsHoldAndTheRunsAreApart) {
    WinMutexClaim window("C:\\Ferramentas\\quelvano.ini", WinMutexClaim::Holder::Window);
    ASSERT_TRUE(window.claim());
    // The temporary lives until the end of this statement, so even a claim wrongly granted here
    // would not affect the checks below.
    EXPECT_FALSE(WinMutexClaim("C:\\Ferramentas\\quelvano.ini", WinMutexClaim::Holder::Window).claim());

    WinMutexClaim windowsRun("C:\\Ferramentas\\quelvano.ini");
    ASSERT_TRUE(windowsRun.claim());
    EXPECT_FALSE(WinMutexClaim("C:\\Ferramentas\\quelvano.ini").claim());
    // Here the claim is given up by release() while the object lives on, unlike the test above,
    // where destruction does it.
    windowsRun.release();
    EXPECT_TRUE(WinMutexClaim("C:\\Ferramentas\\quelvano.ini").claim());
}

TEST(WinClock, GivesTheLocalTimeOfTheUsersZone) {
    // scripts/test-windows puts Wine in India's zone.
    const char* zone = std::getenv("TZ");
    ASSERT_TRUE(zone != nullptr && std::string(zone) == "Asia/Kolkata") << "run under scripts/test-windows";
    // Taken before the clock is read, as the reference for the comparison. India is 5 h 30 min
    // ahead of UTC, so 12:00 UTC must read 17:30; a clock giving UTC would fail.
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = WinClock().now();
    EXPECT_TRUE(test::readsIndiaTime(now, before)) << now.year << "-" << now.month << "-" << now.day << " "
                                                   << now.hour << ":" << now.minute << ":" << now.second;
}

TEST(WinVolumeFacts, NamesTheVolumeOfAPathAsGetVolumeInformationDoes) {
    char windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0U);
    char root[MAX_PATH] = {};
    // Reduces the Windows folder to the root of its volume, such as "C:\Windows" to "C:\", the
    // form GetVolumeInformationA needs.
    ASSERT_TRUE(GetVolumePathNameA(windows, root, MAX_PATH));
    char label[MAX_PATH] = {};
    char filesystem[MAX_PATH] = {};
    ASSERT_TRUE(
        GetVolumeInformationA(root, label, MAX_PATH, nullptr, nullptr, nullptr, filesystem, MAX_PATH));

    // Asks with a deeper path than the one used above, so the function has to find the root
    // itself.
    const VolumeFacts facts = winVolumeFactsOf(std::string(windows) + "\\system32");
    EXPECT_EQ(facts.root, root);
    EXPECT_EQ(facts.label, label);
    EXPECT_EQ(facts.type, filesystem);
    EXPECT_FALSE(facts.type.empty());
    // A path on no existing volume gives an empty type instead of an error.
    EXPECT_EQ(winVolumeFactsOf("Q:\\nao\\existe").type, "");
}

} // namespace
} // namespace quelvano
