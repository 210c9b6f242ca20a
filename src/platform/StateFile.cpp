#include "StateFile.h"

#include "run/disk/LocalFiles.h"

#include <cstdio>

namespace quelvano {
namespace {

constexpr const char* kFileName = "O arquivo";

} // namespace

std::string readStateFile(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return {};
    std::string bytes;
    char chunk[4096];
    for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.append(chunk, read);
    const bool whole = std::ferror(in) == 0;
    std::fclose(in);
    return whole ? bytes : std::string();
}

bool replaceStateFile(const std::string& path, const std::string& bytes, const LinkNotice& notice) {
    // Another name is tried where the first cannot be made new: a link there that the system would only
    // remove by deleting what it points to (Wine's Unix links) is left as it is.
    std::string temporary;
    std::FILE* out = nullptr;
    for (const char* suffix : {".tmp", ".tmp.2", ".tmp.3"}) {
        temporary = path + suffix;
        if ((out = createOwnFile(temporary)))
            break;
    }
    if (!out)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fclose(out) == 0 && written;
    // The rename puts the new file in the place of whatever stands there: a link goes, and what it points
    // to is left as it was.
    const std::optional<std::string> link = linkAt(path);
    if (written && files::rename(temporary, path)) {
        if (link && notice)
            notice(linkReplacedLine(kFileName, path, *link));
        return true;
    }
    files::remove(temporary);
    if (link && notice)
        notice(linkRefusedLine(kFileName, path, *link));
    return false;
}

} // namespace quelvano
