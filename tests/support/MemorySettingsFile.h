#pragma once

#include "settings/SettingsFile.h"

#include <optional>
#include <string>
#include <utility>

namespace quelvano::test {

// A settings file held in memory; it can be told to refuse writes as a read-only file does, and reads as
// one the system will not read while `unreadable` holds a reason.
class MemorySettingsFile : public SettingsFile {
public:
    explicit MemorySettingsFile(std::optional<std::string> initial = std::nullopt,
                                std::string filePath = "/home/ana/quelvano.ini")
        : bytes(std::move(initial))
        , m_path(std::move(filePath)) {}

    std::string path() const override { return m_path; }

    SettingsRead read() override {
        if (!unreadable.empty())
            return {
                .found = SettingsRead::Found::Unreadable, .bytes = {}, .file = m_path, .reason = unreadable};
        if (!bytes)
            return {.found = SettingsRead::Found::NoFile,
                    .bytes = {},
                    .file = m_path,
                    .reason = "No such file or directory"};
        return {.found = SettingsRead::Found::Bytes, .bytes = *bytes, .file = m_path, .reason = {}};
    }

    void replace(const std::string& newBytes) override {
        if (refuseWrites)
            throw SettingsWriteError("Unable to write to " + m_path);
        bytes = newBytes;
        ++replaceCount;
    }

    std::optional<std::string> bytes;
    bool refuseWrites = false;
    std::string unreadable;
    int replaceCount = 0;

private:
    std::string m_path;
};

} // namespace quelvano::test
