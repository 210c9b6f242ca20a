#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <windows.h>

namespace quelvano {

// A decoded picture: rows from the top, each pixel 0x00RRGGBB.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x));
    }
};

// The name of the banner's RCDATA resource: the progressive JPEG, as the first version stored it.
inline constexpr const char* kBannerResource = "BANNER";

// Decodes a JPEG, progressive ones included. An empty picture when the bytes are not a picture it can read.
DecodedPicture decodeJpeg(std::string_view bytes);

// The banner, decoded from the module's resource; an empty picture when it cannot be.
DecodedPicture bannerPicture(HMODULE module);

// A bitmap the system can draw, or none for an empty picture; the caller deletes it.
HBITMAP bitmapOf(const DecodedPicture& picture);

} // namespace quelvano
