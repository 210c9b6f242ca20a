/*
 * Brings a JPEG from the module's resources to a bitmap that Windows can draw. bannerPicture finds
 * the bytes, decodeJpeg unpacks them into pixels and bitmapOf copies those into a DIB section. A
 * failure in the first two steps travels on as an empty picture, for which bitmapOf gives null.
 */
#include "BannerPicture.h"

#include <climits>
#include <cstring>
#include <memory>

// Only the JPEG decoder, reading from memory, without the messages nobody reads.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

namespace quelvano {

// stb_image decodes in the program itself: Windows' own imaging component would bring COM and a dozen
// libraries into every start for one small picture.
DecodedPicture decodeJpeg(std::string_view bytes) {
    DecodedPicture picture;
    // The decoder takes the length as an int.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return picture;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 3 asks for red, green and blue whatever the file holds, so a grey JPEG fits the
    // loop below too; `channels` receives the file's own count.
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgb(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &width, &height, &channels, 3),
        &stbi_image_free);
    if (!rgb || width <= 0 || height <= 0)
        return picture;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const stbi_uc* pixel = rgb.get() + i * 3;
        // Bytes FF, 80, 00 become 0x00FF8000.
        picture.pixels[i] = (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
    }
    // Set only once the pixels are there, so a failed picture stays 0 by 0.
    picture.width = width;
    picture.height = height;
    return picture;
}
DecodedPicture bannerPicture(HMODULE module) {
    const HRSRC found = FindResourceA(module, kBannerResource, MAKEINTRESOURCEA(10)); // RT_RCDATA
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    return decodeJpeg(std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found)));
}

HBITMAP bitmapOf(const DecodedPicture& picture) {
    if (picture.pixels.empty())
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so one memcpy moves the whole picture.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap)
        std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

} // namespace quelvano
