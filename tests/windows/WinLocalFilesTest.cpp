#include "WindowsTestSupport.h"
#include "run/LocalFiles.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvano {
namespace {

using namespace wintest;

// Wine's own name for a Windows path on the Unix side; none on Windows.
std::optional<std::string> unixNameOf(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(found));
    if (!unixName)
        return std::nullopt;
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (!name)
        return std::nullopt;
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool underWine() {
    return unixNameOf("C:\\").has_value();
}

// Runs a Unix program, as Wine starts one given by its Unix path; its words are split as Windows splits them.
void runUnix(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    const std::string program = "Z:" + commandLine.substr(0, commandLine.find(' '));
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// A link at `at` to `target`. Windows makes one with CreateSymbolicLinkA; Wine makes none there, so under
// Wine it is a Unix link, which Wine shows unlike Windows: a link to a folder as a reparse point with no
// tag, a link to a file as a plain file, and deleting either deletes what it points to.
void makeLink(const std::string& target, const std::string& at, bool folder) {
    if (underWine()) {
        runUnix("/bin/ln -s \"" + unixNameOf(target).value_or("") + "\" \"" + unixNameOf(at).value_or("") +
                "\"");
        // Wine cannot wait for a Unix program: the link is looked for until it is there.
        WIN32_FIND_DATAA found{};
        for (int tries = 0; tries < 200; ++tries) {
            const HANDLE search = FindFirstFileA(at.c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                return;
            }
            Sleep(50);
        }
        return;
    }
    CreateSymbolicLinkA(at.c_str(), target.c_str(),
                        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
}

// Links in a folder of the lixeira, to a folder and a file outside it: nothing outside is ever deleted.
// Windows removes each link as itself; under Wine, where removing one would delete what it points to, the
// link is left where it is and the removal says why.
TEST(WinRemoveTree, LinksInTheRemovedFolderAreNeverFollowed) {
    ScratchFolder scratch("remove-tree");
    const std::string outside = scratch.file("fora");
    const std::string lixeira = scratch.file("lixeira");
    const std::string day = lixeira + "\\2019-05-05";
    for (const std::string& folder : {outside, outside + "\\fotos", lixeira, day, day + "\\Documentos"})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    ASSERT_TRUE(writeFile(outside + "\\fotos\\casamento.jpg", "jpg"));
    ASSERT_TRUE(writeFile(outside + "\\notas.txt", "notas"));
    ASSERT_TRUE(writeFile(day + "\\Documentos\\carta.txt", "carta"));
    makeLink(outside + "\\fotos", day + "\\Documentos\\fotos", true);
    makeLink(outside + "\\notas.txt", day + "\\notas.txt", false);
    ASSERT_TRUE(fileExists(day + "\\Documentos\\fotos\\casamento.jpg")) << "the folder link was not made";
    ASSERT_EQ(readFile(day + "\\notas.txt"), "notas") << "the file link was not made";

    const files::TreeRemoval removal = files::removeTree(lixeira, "2019-05-05");

    EXPECT_EQ(readFile(outside + "\\fotos\\casamento.jpg"), "jpg");
    EXPECT_EQ(readFile(outside + "\\notas.txt"), "notas");
    if (underWine()) {
        ASSERT_TRUE(removal.failure.has_value());
        EXPECT_NE(removal.failure->find("um link que o sistema só removeria apagando aquilo"),
                  std::string::npos)
            << *removal.failure;
    } else {
        EXPECT_EQ(removal.failure, std::nullopt);
        EXPECT_EQ(removal.linksRemoved, 2);
        EXPECT_EQ(GetFileAttributesA(day.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_NE(GetFileAttributesA(lixeira.c_str()), INVALID_FILE_ATTRIBUTES);
    if (const auto unixScratch = unixNameOf(scratch.path()))
        runUnix("/bin/rm -rf \"" + *unixScratch + "\"");
}

// A lixeira that is itself a link is never entered.
TEST(WinRemoveTree, NothingIsRemovedThroughAFolderThatIsALink) {
    ScratchFolder scratch("remove-tree-linked");
    const std::string outside = scratch.file("fora");
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((outside + "\\2019-05-05").c_str(), nullptr));
    ASSERT_TRUE(writeFile(outside + "\\2019-05-05\\casamento.jpg", "jpg"));
    const std::string lixeira = scratch.file("lixeira");
    makeLink(outside, lixeira, true);
    ASSERT_TRUE(fileExists(lixeira + "\\2019-05-05\\casamento.jpg")) << "the link was not made";

    const files::TreeRemoval removal = files::removeTree(lixeira, "2019-05-05");

    EXPECT_TRUE(removal.failure.has_value());
    EXPECT_EQ(readFile(outside + "\\2019-05-05\\casamento.jpg"), "jpg");
    if (const auto unixScratch = unixNameOf(scratch.path()))
        runUnix("/bin/rm -rf \"" + *unixScratch + "\"");
}

// What rsync kept read-only goes all the same, folders and all.
TEST(WinRemoveTree, AFolderWithReadOnlyFilesIsRemovedWhole) {
    ScratchFolder scratch("remove-tree-plain");
    const std::string day = scratch.file("2019-05-05");
    ASSERT_TRUE(CreateDirectoryA(day.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((day + "\\Documentos").c_str(), nullptr));
    ASSERT_TRUE(writeFile(day + "\\Documentos\\carta.txt", "carta"));
    SetFileAttributesA((day + "\\Documentos\\carta.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    const files::TreeRemoval removal = files::removeTree(scratch.path(), "2019-05-05");

    EXPECT_EQ(removal.failure, std::nullopt);
    EXPECT_EQ(removal.linksRemoved, 0);
    EXPECT_EQ(GetFileAttributesA(day.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace quelvano
