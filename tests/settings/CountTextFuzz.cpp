// Any text as a stored count: the parser agrees with a plain reading through std::from_chars, and
// every 32-bit number written in decimal or hexadecimal reads back.
#include "settings/CountText.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

int reference(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    text = start == std::string_view::npos ? std::string_view() : text.substr(start);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            text.remove_prefix(prefix.size());
            base = 16;
            break;
        }
    }
    // from_chars takes a sign of its own, which the text must not carry here.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return 0;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return 0;
    const std::int64_t value = static_cast<std::int64_t>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(quelvano::countFromText(text) == reference(text));

    if (size >= 4) {
        std::int32_t number = 0;
        std::memcpy(&number, data, 4);
        check(quelvano::countFromText(std::to_string(number)) == number);
        char hex[16];
        const std::int64_t wide = number;
        const auto result = std::to_chars(hex, hex + sizeof hex, wide < 0 ? -wide : wide, 16);
        const std::string text16 = (number < 0 ? "-$" : "$") + std::string(hex, result.ptr);
        check(quelvano::countFromText(text16) == number);
    }
    return 0;
}
