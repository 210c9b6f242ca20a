/*
 * Checks how DiskSettingsFile reads and replaces a settings file, on real files in temporary
 * folders. After a save the tests look at the new bytes and also at the names left in the folder,
 * which shows whether a temporary file stayed behind. Refused saves must throw SettingsWriteError
 * with a fixed text and leave what was there untouched. Cases that need another user or a process
 * of their own go through runProbe, which gives back an exit code and the output.
 */
#include "platform/posix/DiskSettingsFile.h"

#include "SettingsFileRun.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvano {
namespace {

namespace fs = std::filesystem;
using test::runProbe;
using test::TempFolder;

// A file that cannot be opened gives an empty string, the same as an empty file, so the tests
// check names as well where the difference matters.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Hidden entries are listed too, so a temporary file whose name begins with a dot cannot go
// unnoticed. Links are listed by their own name.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder))
        result.insert(entry.path().filename().string());
    return result;
}

// The carriage returns are part of the data: a conversion of line ends on the way in or out would
// break the comparisons.
const std::string kOld = "[MAIN]\r\nlastrun=20/01/2015\r\n";
const std::string kNew = "[MAIN]\r\nlastrun=21/01/2015\r\n";

// The bytes of a file that must read whole.
std::string bytesOf(DiskSettingsFile& file) {
    const SettingsRead read = file.read();
    // This check does not stop the test, so when the read fails the caller still compares the
    // bytes it got and reports both problems.
    EXPECT_EQ(read.found, SettingsRead::Found::Bytes) << read.file << ": " << read.reason;
    return read.bytes;
}

// Nothing at the path is a first start; something there that cannot be read holds settings a save would
// write over, and says why in the system's words.
TEST(DiskSettingsFile, AMissingFileReadsAsNoneAndAFolderAsUnreadableWithTheSystemsReason) {
    TempFolder folder;
    put(folder.path() / "file", "x");
    fs::create_directory(folder.path() / "quelvano.ini");
    // The link exists but its target's folder does not, so opening it fails with the same error as
    // for a missing file.
    fs::create_symlink(folder.path() / "unmounted" / "quelvano.ini", folder.path() / "link.ini");
    using Found = SettingsRead::Found;
    // The reasons are the system's English texts for its errors. Both a missing entry and a file
    // standing where a folder is needed count as NoFile, while a folder at the path itself is
    // Unreadable.
    const struct {
        const char* name;
        fs::path path;
        Found found;
        std::string reason;
    } cases[] = {
        {"a missing file", folder.path() / "missing.ini", Found::NoFile, "No such file or directory"},
        {"a missing folder on the way", folder.path() / "gone" / "quelvano.ini", Found::NoFile,
         "No such file or directory"},
        {"a file on the way", folder.path() / "file" / "quelvano.ini", Found::NoFile, "Not a directory"},
        {"a link to a drive that is not there", folder.path() / "link.ini", Found::NoFile,
         "No such file or directory"},
        {"a folder at the path", folder.path() / "quelvano.ini", Found::Unreadable, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsRead read = DiskSettingsFile(c.path).read();
        EXPECT_EQ(read.found, c.found);
        // The result names the path as it was given, so for the link case it is the link and not
        // its target.
        EXPECT_EQ(read.file, c.path.string());
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.bytes, "");
    }
}

TEST(DiskSettingsFile, ReplaceWritesExactlyTheBytesGivenAndLeavesNoOtherFile) {
    TempFolder folder;
    const fs::path path = folder.path() / "quelvano.ini";
    // All 256 byte values, among them zero, carriage return and line feed, so a stop at a zero
    // byte or a text conversion would show.
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);

    DiskSettingsFile file(path);
    file.replace(kOld);
    EXPECT_EQ(bytesOf(file), kOld);
    file.replace(everyByte + "\r\n\n");
    EXPECT_EQ(contents(path), everyByte + "\r\n\n");
    EXPECT_EQ(bytesOf(file), everyByte + "\r\n\n");
    // An emptied file is still a file: bytesOf requires Bytes here, so it must not be taken for a
    // missing one.
    file.replace("");
    EXPECT_EQ(bytesOf(file), "");
    EXPECT_EQ(file.read().file, path.string());
    // Three saves have gone by, and none may leave a temporary file beside the settings.
    EXPECT_EQ(names(folder.path()), std::set<std::string>{"quelvano.ini"});
    EXPECT_EQ(file.path(), path.string());
}

TEST(DiskSettingsFile, ReplaceKeepsTheOldFilesPermissions) {
    TempFolder folder;
    const fs::path path = folder.path() / "quelvano.ini";
    put(path, kOld);
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so the check
    // below fails if the replacement simply keeps the permissions it was created with.
    fs::permissions(path, fs::perms(0640));

    DiskSettingsFile(path).replace(kNew);
    EXPECT_EQ(contents(path), kNew);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
}

TEST(DiskSettingsFile, ReplaceThroughALinkReplacesTheFileItPointsTo) {
    TempFolder folder;
    fs::create_directory(folder.path() / "dotfiles");
    const fs::path target = folder.path() / "dotfiles" / "quelvano.ini";
    const fs::path link = folder.path() / "quelvano.ini";
    put(target, kOld);
    fs::create_symlink(target, link);

    DiskSettingsFile(link).replace(kNew);
    // Moving the new file onto the link's own name would turn the link into a plain file and leave
    // the target with the old bytes.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), kNew);
    EXPECT_EQ(names(folder.path() / "dotfiles"), std::set<std::string>{"quelvano.ini"});
}

// The temporary file a save writes is made new: links planted at the names it tries, to a file outside or
// to none, are passed over and never written through.
TEST(DiskSettingsFile, LinksAtTheTemporaryNamesAreNeverWrittenThrough) {
    TempFolder folder;
    const fs::path outside = folder.path() / "fora";
    fs::create_directory(outside);
    put(outside / "alvo.txt", "não mexer");
    const fs::path path = folder.path() / "quelvano.ini";
    put(path, kOld);
    // The save runs in this same process, so its id is the one to plant. With the id 1234 the
    // first link is named .quelvano.ini.1234.0.tmp.
    const std::string prefix = ".quelvano.ini." + std::to_string(::getpid()) + ".";
    fs::create_symlink(outside / "alvo.txt", folder.path() / (prefix + "0.tmp"));
    fs::create_symlink(outside / "novo.txt", folder.path() / (prefix + "1.tmp"));

    DiskSettingsFile(path).replace(kNew);

    EXPECT_EQ(contents(path), kNew);
    EXPECT_FALSE(fs::is_symlink(path));
    // Opening the second link for writing in the ordinary way would create novo.txt in the outside
    // folder, so the list of names shows whether it was followed.
    EXPECT_EQ(names(outside), std::set<std::string>{"alvo.txt"});
    EXPECT_EQ(contents(outside / "alvo.txt"), "não mexer");
}

TEST(DiskSettingsFile, ALinkThatCannotBeFollowedIsRefusedAndStaysAsItWas) {
    TempFolder folder;
    put(folder.path() / "file", "x");
    // In the last case the link points to its own path, so following it never reaches a file.
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"a drive that is not there", folder.path() / "unmounted" / "quelvano.ini"},
        {"a folder on the way that is a file", folder.path() / "file" / "quelvano.ini"},
        {"a loop", folder.path() / "quelvano.ini"},
    };
    for (const auto& c : cases) {
        const fs::path link = folder.path() / "quelvano.ini";
        // This removes the link itself and not its target. In the first round there is nothing
        // yet, which remove reports by its result and not by an exception.
        fs::remove(link);
        fs::create_symlink(c.target, link);
        try {
            DiskSettingsFile(link).replace(kNew);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const SettingsWriteError& error) {
            // The error names the path the caller gave, not the target that could not be reached.
            EXPECT_EQ(error.what(), "Unable to write to " + link.string()) << c.name;
        }
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_EQ(fs::read_symlink(link), c.target) << c.name;
        // The refused save has neither created the missing folder nor left a temporary file.
        EXPECT_EQ(names(folder.path()), (std::set<std::string>{"file", "quelvano.ini"})) << c.name;
        EXPECT_EQ(contents(folder.path() / "file"), "x") << c.name;
    }
}

TEST(DiskSettingsFile, ALinkToALinkWithRelativeTargetsReplacesTheLastFile) {
    TempFolder folder;
    fs::create_directories(folder.path() / "a" / "b");
    put(folder.path() / "a" / "b" / "real.ini", kOld);
    // A relative target counts from the folder that holds the link: b/real.ini seen from
    // a/middle.ini is a/b/real.ini, not b/real.ini under the top folder.
    fs::create_symlink("b/real.ini", folder.path() / "a" / "middle.ini");
    fs::create_symlink("a/middle.ini", folder.path() / "quelvano.ini");

    DiskSettingsFile(folder.path() / "quelvano.ini").replace(kNew);
    // Both links must keep their relative text. Rewriting either as an absolute path would also
    // fail here.
    EXPECT_EQ(fs::read_symlink(folder.path() / "quelvano.ini"), "a/middle.ini");
    EXPECT_EQ(fs::read_symlink(folder.path() / "a" / "middle.ini"), "b/real.ini");
    EXPECT_EQ(contents(folder.path() / "a" / "b" / "real.ini"), kNew);
    EXPECT_EQ(names(folder.path() / "a" / "b"), std::set<std::string>{"real.ini"});
}

// A process id that belonged to a process which has ended.
pid_t endedProcess() {
    // The child leaves through _exit, which skips the exit handlers and output buffers it shares
    // as copies with the test program, so nothing is run or printed twice.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for by now. Before that it would remain as a zombie, and its id
    // would still look like that of an existing process.
    return child;
}

TEST(DiskSettingsFile, ASaveRemovesTheTemporaryFilesOfSavesCutShortByProcessesThatEnded) {
    TempFolder folder;
    const fs::path path = folder.path() / "quelvano.ini";
    put(path, kOld);
    const std::string ended = std::to_string(endedProcess());
    // The parent is a process that is surely alive and is not this one, so its file stands for a
    // save still under way elsewhere.
    const std::string running = std::to_string(::getppid());
    // To be removed, a name must fit whole: a leading dot, this settings file's name, the id of an
    // ended process, a number and .tmp. Each kept entry misses one of these, such as the number in
    // the fifth, digits in the sixth and the leading dot in the seventh.
    const struct {
        std::string name;
        bool kept;
    } cases[] = {
        {".quelvano.ini." + ended + ".0.tmp", false},  {".quelvano.ini." + ended + ".17.tmp", false},
        {".quelvano.ini." + running + ".0.tmp", true}, {".other.ini." + ended + ".0.tmp", true},
        {".quelvano.ini." + ended + ".tmp", true},     {".quelvano.ini." + ended + ".x.tmp", true},
        {"quelvano.ini." + ended + ".0.tmp", true},    {".quelvano.ini." + ended + ".0.tmp.bak", true},
    };
    // Collects the settings file and the entries marked as kept, so the comparison at the end
    // finds both a file wrongly removed and one wrongly left.
    std::set<std::string> expected{"quelvano.ini"};
    for (const auto& c : cases) {
        put(folder.path() / c.name, "left over");
        if (c.kept)
            expected.insert(c.name);
    }

    DiskSettingsFile(path).replace(kNew);
    EXPECT_EQ(contents(path), kNew);
    EXPECT_EQ(names(folder.path()), expected);
}

TEST(DiskSettingsFile, ACarriedFileIsReadUntilTheFileItselfIsSaved) {
    TempFolder folder;
    fs::create_directories(folder.path() / "bin");
    fs::create_directories(folder.path() / "config");
    const fs::path beside = folder.path() / "bin" / "quelvano.ini";
    const fs::path own = folder.path() / "config" / "quelvano.ini";
    put(beside, kOld);

    // The first path is where saves go. The second is read as long as nothing exists at the first.
    DiskSettingsFile file(own, beside);
    EXPECT_EQ(file.path(), own.string());
    EXPECT_EQ(bytesOf(file), kOld);
    // The result names the file the bytes came from, which here differs from path().
    EXPECT_EQ(file.read().file, beside.string());
    file.replace(kNew);
    EXPECT_EQ(contents(own), kNew);
    // The first save writes the user's own file and leaves the one beside the program as it was.
    EXPECT_EQ(contents(beside), kOld);
    EXPECT_EQ(bytesOf(file), kNew);
    EXPECT_EQ(file.read().file, own.string());
    // A later change to the carried file has no effect, because the user's own file now exists and
    // is the one read.
    put(beside, "[MAIN]\r\nlastrun=01/01/2000\r\n");
    EXPECT_EQ(bytesOf(file), kNew);
}

// The settings beside the program cannot be read: that file is named, not the user's file that does not
// exist yet.
TEST(DiskSettingsFile, ACarriedFileThatCannotBeReadIsNamedAsUnreadable) {
    TempFolder folder;
    // This makes quelvano.ini itself a folder, which is what gives the reason "Is a directory"
    // below.
    fs::create_directories(folder.path() / "bin" / "quelvano.ini");
    fs::create_directories(folder.path() / "config");
    const fs::path beside = folder.path() / "bin" / "quelvano.ini";

    const SettingsRead read = DiskSettingsFile(folder.path() / "config" / "quelvano.ini", beside).read();
    EXPECT_EQ(read.found, SettingsRead::Found::Unreadable);
    EXPECT_EQ(read.file, beside.string());
    EXPECT_EQ(read.reason, "Is a directory");
}

TEST(DiskSettingsFile, AWriteTheSystemRefusesThrowsTheExactText) {
    TempFolder folder;
    put(folder.path() / "file", "x");
    // Three refusals that do not depend on permissions, so they also hold for root: no parent
    // folder, a parent that is a file, and a folder at the path itself.
    const fs::path cases[] = {
        folder.path() / "missing folder" / "quelvano.ini",
        folder.path() / "file" / "quelvano.ini",
        folder.path(),
    };
    for (const fs::path& path : cases) {
        try {
            DiskSettingsFile(path).replace(kNew);
            ADD_FAILURE() << "no error for " << path;
        } catch (const SettingsWriteError& error) {
            EXPECT_EQ(error.what(), "Unable to write to " + path.string());
        }
    }
    // The missing folder must not have been created on the way, and no temporary file may remain.
    EXPECT_EQ(names(folder.path()), std::set<std::string>{"file"});
    EXPECT_EQ(contents(folder.path() / "file"), "x");
}

TEST(DiskSettingsFile, AWriteCutShortLeavesTheOldFileWhole) {
    TempFolder folder;
    const fs::path path = folder.path() / "quelvano.ini";
    put(path, kOld);

    // The save runs in a process of its own, so whatever cuts the write short there cannot touch
    // the test program.
    const auto result = runProbe({"replace", path.string(), std::string(8192, 'x'), "4096"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Unable to write to " + path.string());
    // The old contents survive because the new bytes do not go straight into the settings file.
    // The list of names then shows that the unfinished file was removed as well.
    EXPECT_EQ(contents(path), kOld);
    EXPECT_EQ(names(folder.path()), std::set<std::string>{"quelvano.ini"});
}

// A user who is not root cannot replace a read-only file nor write into a read-only folder. As root
// the check runs as the user "nobody", since root may write anywhere.
class RefusedForTheUser : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine that cannot start the
        // probe as another user reports a skip and not false failures.
        const auto ping = runProbe({"ping"}, {}, true);
        if (ping.output != "pong")
            GTEST_SKIP() << "cannot run the probe as an unprivileged user: " << ping.output;
    }

    // The settings file must be the sole entry in its folder, since the last check compares the
    // whole list of names with that one name.
    void expectRefused(const fs::path& path) {
        const auto result = runProbe({"replace", path.string(), kNew}, {}, true);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "Unable to write to " + path.string());
        EXPECT_EQ(contents(path), kOld);
        EXPECT_EQ(names(path.parent_path()), std::set<std::string>{path.filename().string()});
    }

    TempFolder m_folder;
};

TEST_F(RefusedForTheUser, AReadOnlyFileInAWritableFolder) {
    const fs::path path = m_folder.path() / "quelvano.ini";
    put(path, kOld);
    // In a folder open to all, a rename onto this file would succeed whatever the file's own mode
    // is, so the refusal has to come from looking at the file's write permission.
    fs::permissions(path, fs::perms(0444));
    fs::permissions(m_folder.path(), fs::perms(0777));
    expectRefused(path);
}

TEST_F(RefusedForTheUser, AWritableFileInAReadOnlyFolder) {
    const fs::path path = m_folder.path() / "quelvano.ini";
    put(path, kOld);
    fs::permissions(path, fs::perms(0666));
    // Set last, since put needs to create the file first. The file itself is writable, but no
    // temporary file can be made beside it, and the save must not fall back to writing in place.
    fs::permissions(m_folder.path(), fs::perms(0555));
    expectRefused(path);
}

// A file the user may write but not read (mode 0200) is there, and is not taken for a missing one.
TEST_F(RefusedForTheUser, AFileTheUserCannotReadIsUnreadableAndNamedWithTheReason) {
    const fs::path path = m_folder.path() / "quelvano.ini";
    put(path, kOld);
    // Write without read for owner, group and others alike, so it holds for whichever user the
    // probe runs as.
    fs::permissions(path, fs::perms(0222));
    fs::permissions(m_folder.path(), fs::perms(0777));
    // LC_ALL=C keeps the system's reason in English, so it can be compared as text. The exit code
    // is 0 because an unreadable file is an answer of the read and not a failure of the probe.
    const auto result = runProbe({"read", path.string()}, {"LC_ALL=C"}, true);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "unreadable\n" + path.string() + "\nPermission denied\n");
    // Read permission comes back before the contents are checked, as a test program that is not
    // run by root could not open the file either.
    fs::permissions(path, fs::perms(0644));
    EXPECT_EQ(contents(path), kOld);
}

// The counterpart of the refusals: with the same probe and user but open permissions the save
// succeeds, so the refusals above come from the modes and not from the probe.
TEST_F(RefusedForTheUser, AWritableFileInAWritableFolderIsReplaced) {
    const fs::path path = m_folder.path() / "quelvano.ini";
    put(path, kOld);
    fs::permissions(path, fs::perms(0666));
    fs::permissions(m_folder.path(), fs::perms(0777));
    const auto result = runProbe({"replace", path.string(), kNew}, {}, true);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(contents(path), kNew);
}

} // namespace
} // namespace quelvano
