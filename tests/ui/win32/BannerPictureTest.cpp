// The banner, decoded from the program's resource.
#include "ui/win32/BannerPicture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace quelvano {
namespace {

// A pixel is 0xRRGGBB: 0xC81E14 gives red 200, green 30 and blue 20.
int red(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFF);
}
int green(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFF);
}
int blue(std::uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

TEST(BannerPictureTest, ShowsTwoFoldersAndARedArrowOnLightGrey) {
    const DecodedPicture banner = bannerPicture(GetModuleHandleW(nullptr));
    ASSERT_EQ(banner.width, 656);
    ASSERT_EQ(banner.height, 72);

    // Light grey means a high red value with blue close to it; the wide limits here and below
    // leave room for the losses of JPEG.
    const std::uint32_t background = banner.at(400, 36);
    EXPECT_GT(red(background), 190);
    EXPECT_LT(std::abs(red(background) - blue(background)), 10);
    // Where the window shows the banner: right of the 22 hidden pixels, left of the options box.
    const std::uint32_t folder = banner.at(48, 54);
    EXPECT_GT(blue(folder), red(folder) + 80);
    const std::uint32_t otherFolder = banner.at(116, 54);
    EXPECT_GT(red(otherFolder), blue(otherFolder) + 80);
    // The arrow is looked for in an area, not at one point, and the search stops at the first red
    // pixel.
    bool arrow = false;
    for (int x = 22; x < 142 && !arrow; ++x)
        for (int y = 0; y < 34 && !arrow; ++y) {
            const std::uint32_t pixel = banner.at(x, y);
            arrow = red(pixel) > 170 && green(pixel) < 90 && blue(pixel) < 90;
        }
    EXPECT_TRUE(arrow);
}

TEST(BannerPictureTest, ADamagedPictureDecodesToNothing) {
    const HRSRC found = FindResourceA(nullptr, kBannerResource, MAKEINTRESOURCEA(10));
    ASSERT_TRUE(found);
    // Copied into a string, because the resource itself is read-only and the damaged pictures are
    // made from it.
    const std::string whole(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                            SizeofResource(nullptr, found));
    // Makes sure that the first 120 bytes are a cut picture and not the whole one.
    ASSERT_GT(whole.size(), 120u);
    std::string wrongMarker = whole;
    // Breaks the second byte of the two-byte marker that opens a JPEG; the rest stays whole.
    wrongMarker[1] = 'X';
    for (const std::string& damaged :
         {std::string(), std::string("not a picture"), whole.substr(0, 120), wrongMarker}) {
        SCOPED_TRACE(damaged.size());
        EXPECT_TRUE(decodeJpeg(damaged).pixels.empty());
    }
    // A picture without pixels must give no bitmap handle.
    EXPECT_FALSE(bitmapOf(DecodedPicture{}));
}

} // namespace
} // namespace quelvano
