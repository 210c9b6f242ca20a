#include "WindowsTestSupport.h"
#include "platform/DriveState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quelvano {
namespace {

using namespace wintest;

// The temporary file each write of the drives' record and of a destination's marker goes through is made
// new: a link planted at its name, to a file of the user's, is never written through nor deleted with what
// it points to, and the tie is kept all the same. Under Wine the link is a Unix one, which Wine would
// delete along with its target: it is left, and another name used.
TEST(WinOwnFile, ALinkAtATemporaryNameIsNeverWrittenThroughNorItsTargetDeleted) {
    ScratchFolder scratch("own-file-links");
    const std::string outside = scratch.file("fora");
    const std::string destination = scratch.file("copia");
    for (const std::string& folder : {outside, destination})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const std::string state = scratch.file("quelvano.discos");
    const std::string marker = destination + "\\.quelvano-disco";
    const VolumeFacts drive{.type = "NTFS", .label = "COPIA", .root = "E:\\"};
    struct Case {
        const char* name;
        std::string temporary;
    } cases[] = {
        {"the record of the drives", state + ".tmp"},
        {"the destination's marker", marker + ".tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(state.c_str());
        DeleteFileA(marker.c_str());
        ASSERT_TRUE(writeFile(outside + "\\alvo.txt", "não mexer\n"));
        makeLink(outside + "\\alvo.txt", c.temporary, false);
        ASSERT_EQ(readFile(c.temporary), "não mexer\n") << "the link was not made";

        DriveState drives(state, [&drive](const std::string&) { return drive; });
        ASSERT_TRUE(drives.keep(destination));

        EXPECT_EQ(readFile(outside + "\\alvo.txt"), "não mexer\n");
        EXPECT_EQ(readFile(marker).value_or("").size(), 33u);
        EXPECT_EQ(DriveState(state, [&drive](const std::string&) { return drive; }).look(destination).kind,
                  DriveLook::Kind::Known);
    }
    removeLinkedFolder(scratch.path());
}

} // namespace
} // namespace quelvano
