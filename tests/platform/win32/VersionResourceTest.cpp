// The program's version and icon resources, compiled with windres into this test program.
#include "platform/win32/WinProgramPath.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

namespace quelvano {
namespace {

// Each test gets its own copy of the version block, read from the running test program. The
// pointers VerQueryValueA hands out point into m_block, so the buffer must not be resized or freed
// while one is in use.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = runningProgramPath();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        // A fatal failure in SetUp keeps gtest from running the test body, so no test queries an
        // empty block.
        ASSERT_GT(size, 0u) << "no version resource";
        m_block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, m_block.data()));
    }

    // Looks a string up under the first language and code page pair the block declares, so the
    // tests fix neither. Language 0x0409 with code page 0x04E4 would give
    // "\StringFileInfo\040904e4\" plus the name. A block without a pair and a name that is absent
    // both give nullopt.
    std::optional<std::string> text(const std::string& name) {
        struct Translation {
            WORD language;
            WORD codePage;
        }* translations = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(m_block.data(), "\\VarFileInfo\\Translation",
                            reinterpret_cast<void**>(&translations), &length) ||
            length < sizeof(Translation))
            return std::nullopt;
        char query[64];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\", translations->language,
                      translations->codePage);
        char* value = nullptr;
        if (!VerQueryValueA(m_block.data(), (query + name).c_str(), reinterpret_cast<void**>(&value),
                            &length))
            return std::nullopt;
        return std::string(value, length > 0 ? length - 1 : 0);
    }

    std::vector<char> m_block;
};

TEST_F(VersionResource, TheFixedPartSays1005) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(m_block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: MAKELONG(0, 1) is 0x00010000, major 1 and minor 0, and
    // MAKELONG(5, 0) is 5, build 0 and revision 5.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(5, 0)));
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(MAKELONG(5, 0)));
}

TEST_F(VersionResource, TheTextPartGivesOnlyTheTwoVersions) {
    EXPECT_EQ(text("FileVersion"), "1.0.0.5");
    // The text differs from the fixed part here, where the product version ends in 5 as well.
    EXPECT_EQ(text("ProductVersion"), "1.0.0.0");
    for (const char* name : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright",
                             "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"}) {
        SCOPED_TRACE(name);
        // An absent entry and an empty one both pass.
        EXPECT_EQ(text(name).value_or(""), "");
    }
}

TEST(IconResource, IsThirtyTwoByTwentyThreeInFullColour) {
    const HRSRC found = FindResourceA(nullptr, "IDI_ICON1", MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    ASSERT_TRUE(found) << "no icon group IDI_ICON1";
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_TRUE(group);
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries: width, height, colours, reserved,
    // planes, bits per pixel, size, id.
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    ASSERT_GE(count, 1);
    bool found32x23 = false;
    for (WORD i = 0; i < count; ++i) {
        // Entries follow the 6-byte header, so entry 0 starts at byte 6 and entry 1 at byte 20.
        const BYTE* entry = group + 6 + std::ptrdiff_t{14} * i;
        const WORD bits = *reinterpret_cast<const WORD*>(entry + 6);
        found32x23 = found32x23 || (entry[0] == 32 && entry[1] == 23 && bits == 32);
    }
    EXPECT_TRUE(found32x23);
}

} // namespace
} // namespace quelvano
