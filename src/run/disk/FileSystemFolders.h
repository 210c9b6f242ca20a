/*
 * Declares the FolderProbe that works on the machine's own disk. It has no fields, so it remembers
 * nothing between calls, and an answer may be out of date once the disk changes.
 */
#pragma once

#include "FolderGuard.h"

namespace quelvano {

// The folders as the standard library sees them.
class FileSystemFolders : public FolderProbe {
public:
    FolderState state(const std::string& path) override;
    std::string resolved(const std::string& path) override;
    bool isLink(const std::string& path) override;
    std::vector<SourceEntry> entriesBelow(const std::string& path) override;
    std::vector<std::string> foldersIn(const std::string& path) override;
    std::vector<files::FolderEntry> entriesIn(const std::string& path) override;
    files::TreeRemoval removeTree(const std::string& folder, const std::string& name) override;
    std::optional<FileFacts> fileFacts(const std::string& path) override;
};

} // namespace quelvano
