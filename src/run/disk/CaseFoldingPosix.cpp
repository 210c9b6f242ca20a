/*
 * Folds a UTF-8 name for comparison by walking it one code point at a time with ICU, upper-casing
 * each point on its own and writing it back as UTF-8.
 */
#include "CaseFolding.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quelvano {

std::string foldedCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    std::int32_t at = 0;
    while (at < length) {
        const std::int32_t start = at;
        UChar32 point = 0;
        U8_NEXT(bytes, at, length, point);
        // A negative point means ill-formed bytes; U8_NEXT has still moved `at` past them, so they
        // are copied unchanged and the loop goes on.
        if (point < 0 || point > 0xFFFF) {
            folded.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            continue;
        }
        const UChar32 upper = u_toupper(point);
        std::uint8_t encoded[U8_MAX_LENGTH];
        std::int32_t used = 0;
        [[maybe_unused]] UBool failed = false;
        U8_APPEND(encoded, used, U8_MAX_LENGTH, upper, failed);
        folded.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(used));
    }
    return folded;
}

} // namespace quelvano
