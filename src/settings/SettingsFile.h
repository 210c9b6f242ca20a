#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace quelvano {

// Raised when the platform refuses to write the settings file; the text is what the error box shows.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the settings file's bytes live. The platform gives the real file; tests give memory.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    virtual std::string path() const = 0;

    // The whole file, or nothing when it is missing or cannot be read.
    virtual std::optional<std::string> read() = 0;

    // Replaces the whole file, all or nothing. Throws SettingsWriteError("Unable to write to <path>")
    // and leaves the old file as it was when the write is refused.
    virtual void replace(const std::string& bytes) = 0;
};

} // namespace quelvano
