/*
 * Checks the pictures carried as Qt resources: the banner's raw bytes, its decoded colours, the
 * icon, and what the JPEG decoder makes of damaged input. bannerBytes() reads the resource for the
 * tests that need bytes, and the colour test goes through bannerPicture(). The probed positions
 * and colour limits belong to the present artwork, so a redrawn picture needs new ones.
 */
#include "ui/qt/Pictures.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace quelvano {
namespace {

// Uses EXPECT, since gtest's ASSERT cannot return from a function with a result; a failed open
// fails the test and yields an empty array.
QByteArray bannerBytes() {
    QFile file(QStringLiteral(":/banner.jpg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(PicturesTest, TheBannerIsASmallProgressiveJpeg) {
    const QByteArray bytes = bannerBytes();
    EXPECT_LT(bytes.size(), 64 * 1024);
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    // SOF2: the frame header of a progressive picture.
    EXPECT_TRUE(bytes.contains("\xFF\xC2"));
}

TEST(PicturesTest, TheBannerShowsTwoFoldersAndARedArrowOnLightGrey) {
    const QImage banner = bannerPicture();
    ASSERT_EQ(banner.size(), QSize(656, 72));

    const QColor background = banner.pixelColor(400, 36);
    // JPEG is lossy, so colours are held to ranges; red and blue close together means grey.
    EXPECT_GT(background.red(), 190);
    EXPECT_LT(std::abs(background.red() - background.blue()), 10);

    // Drawn where the window shows the banner: right of the hidden 22 pixels, left of the options box.
    const QColor blue = banner.pixelColor(48, 54);
    EXPECT_GT(blue.blue(), blue.red() + 80);
    const QColor orange = banner.pixelColor(116, 54);
    EXPECT_GT(orange.red(), orange.blue() + 80);
    bool red = false;
    for (int x = 22; x < 142 && !red; ++x)
        for (int y = 0; y < 34 && !red; ++y) {
            const QColor pixel = banner.pixelColor(x, y);
            red = pixel.red() > 170 && pixel.green() < 90 && pixel.blue() < 90;
        }
    EXPECT_TRUE(red);
}

TEST(PicturesTest, ADamagedPictureDecodesToNothing) {
    const QByteArray whole = bannerBytes();
    // Copies share their data until written to; the write through operator[] detaches this one and
    // leaves `whole` intact.
    QByteArray wrongMarker = whole;
    wrongMarker[1] = 'X';
    QByteArray badHeader = whole;
    for (int i = 2; i < 40; ++i)
        badHeader[i] = '\x55';
    const QByteArray cases[] = {
        QByteArray(), QByteArray("not a picture"), whole.left(whole.size() / 2), whole.left(120), wrongMarker,
        badHeader};
    for (const QByteArray& damaged : cases)
        EXPECT_TRUE(decodeJpeg(damaged).isNull()) << damaged.size() << " bytes";
    EXPECT_FALSE(decodeJpeg(whole).isNull());
}

TEST(PicturesTest, TheIconIs32By23WithTransparency) {
    const QImage icon(QStringLiteral(":/icon.png"));
    ASSERT_EQ(icon.size(), QSize(32, 23));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(icon.pixelColor(31, 0).alpha(), 0);
    EXPECT_GT(icon.pixelColor(6, 18).alpha(), 200);
    EXPECT_FALSE(programIcon().isNull());
}

} // namespace
} // namespace quelvano
