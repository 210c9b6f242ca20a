#pragma once

#include "settings/SettingsFile.h"

#include <optional>
#include <string>
#include <utility>

namespace quelvano::test {

// A settings file held in memory; it can be told to refuse writes as a read-only file does.
class MemorySettingsFile : public SettingsFile {
public:
    explicit MemorySettingsFile(std::optional<std::string> initial = std::nullopt,
                                std::string filePath = "/home/ana/quelvano.ini")
        : bytes(std::move(initial))
        , m_path(std::move(filePath)) {}

    std::string path() const override { return m_path; }
    std::optional<std::string> read() override { return bytes; }

    void replace(const std::string& newBytes) override {
        if (refuseWrites)
            throw SettingsWriteError("Unable to write to " + m_path);
        bytes = newBytes;
        ++replaceCount;
    }

    std::optional<std::string> bytes;
    bool refuseWrites = false;
    int replaceCount = 0;

private:
    std::string m_path;
};

} // namespace quelvano::test
