#include "StateFile.h"

#include "run/LocalFiles.h"

#include <cstdio>

namespace quelvano {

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

bool replaceStateFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = std::fclose(out) == 0 && written;
    if (written && files::rename(temporary, path))
        return true;
    files::remove(temporary);
    return false;
}

} // namespace quelvano
