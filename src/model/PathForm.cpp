#include "PathForm.h"

namespace quelvano {
namespace {

// One left-to-right pass; replaced text is not looked at again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size() + 16);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, from.size()) == from) {
            result += to;
            pos += from.size();
        } else {
            result += text[pos++];
        }
    }
    return result;
}

} // namespace

std::string ToCygwinPath(std::string_view windowsPath, PathVariant variant) {
    std::string text = replaceAll(windowsPath, ":\\", "/");
    text = replaceAll(text, "\\", "/");
    text = "/cygdrive/" + text;
    if (variant == PathVariant::Destination)
        text += '/';
    return replaceAll(text, "//", "/");
}

std::string ToNativeRsyncPath(std::string_view path, PathVariant variant) {
    std::string text(path);
    switch (variant) {
    case PathVariant::Source:
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        break;
    case PathVariant::Destination:
        if (text.empty() || text.back() != '/')
            text += '/';
        break;
    case PathVariant::Program:
        break;
    }
    return text;
}

std::string rsyncPathForm(std::string_view pickedPath, PathVariant variant, PathStyle style) {
    return style == PathStyle::Cygwin ? ToCygwinPath(pickedPath, variant)
                                      : ToNativeRsyncPath(pickedPath, variant);
}

std::string systemPath(std::string_view rsyncPath, PathStyle style) {
    constexpr std::string_view kDrives = "/cygdrive/";
    if (style == PathStyle::Native || !rsyncPath.starts_with(kDrives))
        return std::string(rsyncPath);
    const std::string_view rest = rsyncPath.substr(kDrives.size());
    if (rest.starts_with('/'))
        return "/" + std::string(rest);
    const std::size_t slash = rest.find('/');
    const std::string_view drive = rest.substr(0, slash);
    std::string path = std::string(drive) + ":/";
    if (slash != std::string_view::npos)
        path += rest.substr(slash + 1);
    return path;
}

bool fitsSettingsFile(std::string_view value) {
    return value.size() <= kLongestStoredValue;
}

std::string tooLongForSettingsFile(std::string_view value) {
    return "tem " + std::to_string(value.size()) + " caracteres, mais do que os " +
           std::to_string(kLongestStoredValue) + " que o arquivo de configurações guarda";
}

bool holdsLineBreak(std::string_view path) {
    return path.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace quelvano
