#pragma once

#include <string>

namespace quelvano {

// The lasting record of the runs: every line the log shows, and the details that do not fit the window.
class RunHistory {
public:
    virtual ~RunHistory() = default;

    // Appends one line and flushes it to the disk; false when it could not be written.
    virtual bool append(const std::string& line) = 0;

    // Where the history is kept, to name it when it cannot be written.
    virtual std::string location() const = 0;
};

} // namespace quelvano
