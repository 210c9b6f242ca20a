/*
 * Converts between UTF-16 units and UTF-8 bytes by hand, and finds where a UTF-8 value can be cut
 * without splitting a character. Both conversions put U+FFFD in place of what they cannot decode
 * and carry on, so bad input raises no error. The functions share no state.
 */
#include "SystemText.h"

namespace quelvano {
namespace {

// UTF-8. A lone surrogate, or a byte that starts no UTF-8 character, becomes U+FFFD.
void appendUtf8(std::string& text, char32_t c) {
    // Each continuation byte carries six bits and the lead byte the rest: U+00E9 gives 0xC0 | 3
    // and 0x80 | 0x29, the bytes C3 A9.
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

const std::string_view kPlatformLineEnd = "\n";

std::string fromUtf16(std::u16string_view units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // U+1F600. The size is tested before the next unit is read, so a high surrogate at the
        // very end falls to the branch below.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            appendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            appendUtf8(text, 0xFFFD);
        } else {
            appendUtf8(text, unit);
        }
    }
    return text;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string units;
    auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = byte(i);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest code point each length may hold, indexed by length: C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            units += u'\xFFFD';
            // Skips one byte only, so what follows a broken lead byte is tried again: C3 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        i += length;
    }
    return units;
}

std::size_t cutLength(std::string_view value, std::size_t longest) {
    // Text is UTF-8 here: cut before a character rather than through it.
    auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(value[i]);
    };
    // The value must be longer than the limit, as the byte at the cut is read. With bytes 61 62 63
    // C3 A9 and a limit of 4, byte 4 is a continuation and byte 3 its lead, so the cut moves to 3.
    std::size_t cut = longest;
    std::size_t lead = cut;
    while (lead > cut - 3 && (byte(lead) & 0xC0) == 0x80)
        --lead;
    if (lead != cut && byte(lead) >= 0xC0)
        cut = lead;
    return cut;
}

} // namespace quelvano
