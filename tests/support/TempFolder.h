/*
 * Gives a test a real folder on disk for as long as one object lives: the constructor makes it,
 * and the destructor restores the rights that deleting needs before it deletes.
 */
#pragma once

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace quelvano::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "quelvano-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer. If it fails,
        // m_path stays empty and the permissions call below throws.
        if (::mkdtemp(name.data()))
            m_path = name;
        std::filesystem::permissions(m_path, std::filesystem::perms(0755));
    }

    ~TempFolder() {
        std::error_code error;
        // Emptying a folder takes write and search rights on it, so the root gets them before the
        // walk opens it, and each subfolder before the walk enters it.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, error)) {
            if (entry.is_directory(error))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
        }
        std::filesystem::remove_all(m_path, error);
    }

    // A copy would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace quelvano::test
