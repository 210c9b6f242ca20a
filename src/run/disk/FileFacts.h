#pragma once

#include <cstdint>

namespace quelvano {

// What rsync's quick check compares of a regular file: its size and its modification time, in whole
// seconds of the system's own file clock (only ever compared with another file's on the same machine).
struct FileFacts {
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const FileFacts&) const = default;
};

} // namespace quelvano
