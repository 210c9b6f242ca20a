#pragma once

#include <stdexcept>
#include <string>

namespace quelvano {

// Raised when the platform refuses to write the settings file; the text is what the error box shows.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a read of the settings file found. A file that is missing is a first start; one that is there but
// cannot be read holds jobs nobody can see, which a save would write over.
struct SettingsRead {
    enum class Found {
        Bytes,      // the whole file
        NoFile,     // nothing at its place
        Unreadable, // something the system would not read: no permission, an I/O error, a folder
    };

    Found found = Found::NoFile;
    std::string bytes;
    // The file read, or tried: the settings file, or the one its settings are carried over from.
    std::string file;
    // Why there are no bytes, in the system's words ("Permission denied"); empty when they were read.
    std::string reason;

    bool unreadable() const { return found == Found::Unreadable; }
};

// Raised by a load or a save that meets a settings file it cannot read: the file is left as it is.
class SettingsReadError : public std::runtime_error {
public:
    explicit SettingsReadError(const SettingsRead& read)
        : std::runtime_error("Não foi possível ler as configurações em " + read.file + ": " + read.reason)
        , m_read(read) {}

    const SettingsRead& read() const { return m_read; }

private:
    SettingsRead m_read;
};

// Where the settings file's bytes live. The platform gives the real file; tests give memory.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    virtual std::string path() const = 0;

    virtual SettingsRead read() = 0;

    // Replaces the whole file, all or nothing. Throws SettingsWriteError("Unable to write to <path>")
    // and leaves the old file as it was when the write is refused.
    virtual void replace(const std::string& bytes) = 0;
};

} // namespace quelvano
