/*
 * Answers questions about folders by handing them to the files:: functions and turning a failed
 * listing into a plain value. state() reports such a folder as Missing, while the listing methods
 * return what they could gather, possibly nothing, so their callers cannot tell an unreadable
 * folder from an empty one.
 */
#include "FileSystemFolders.h"

#include "LocalFiles.h"

namespace quelvano {
namespace {

// Links to folders are not followed, as rsync copies a link inside the source as a link.
void addEntriesBelow(const std::string& folder, const std::string& relative,
                     std::vector<SourceEntry>& entries) {
    const std::optional<std::vector<files::FolderEntry>> found = files::entriesOf(folder);
    // A folder that cannot be listed adds nothing below it; its own entry, added by the caller's
    // loop, stays, and the walk continues with its siblings.
    if (!found)
        return;
    for (const files::FolderEntry& entry : *found) {
        // Paths are relative to the folder the walk began in: "a" at the top, then "a/b" for an
        // entry inside it.
        const std::string path = relative.empty() ? entry.name : relative + '/' + entry.name;
        entries.push_back({.path = path, .symlink = entry.isLink});
        if (entry.isFolder && !entry.isLink)
            addEntriesBelow(folder + '/' + entry.name, path, entries);
    }
}

} // namespace

FolderState FileSystemFolders::state(const std::string& path) {
    if (!files::isFolder(path))
        return FolderState::Missing;
    const std::optional<std::vector<files::FolderEntry>> entries = files::entriesOf(path);
    // Not reported as Empty: with an empty destination, refusalBeforeStart would let an Empty
    // source pass, but it refuses a Missing one.
    if (!entries)
        return FolderState::Missing;
    return entries->empty() ? FolderState::Empty : FolderState::HoldsEntries;
}

std::string FileSystemFolders::resolved(const std::string& path) {
    // A path that cannot be resolved comes back as it was given.
    return files::realPath(path).value_or(path);
}

bool FileSystemFolders::isLink(const std::string& path) {
    return files::isLink(path);
}

std::vector<SourceEntry> FileSystemFolders::entriesBelow(const std::string& path) {
    std::vector<SourceEntry> entries;
    addEntriesBelow(path, {}, entries);
    return entries;
}

std::vector<std::string> FileSystemFolders::foldersIn(const std::string& path) {
    std::vector<std::string> names;
    for (const files::FolderEntry& entry : files::entriesOf(path).value_or(std::vector<files::FolderEntry>{}))
        if (entry.isFolder && !entry.isLink)
            names.push_back(entry.name);
    return names;
}

std::vector<files::FolderEntry> FileSystemFolders::entriesIn(const std::string& path) {
    return files::entriesOf(path).value_or(std::vector<files::FolderEntry>{});
}

files::TreeRemoval FileSystemFolders::removeTree(const std::string& folder, const std::string& name) {
    return files::removeTree(folder, name);
}

std::optional<FileFacts> FileSystemFolders::fileFacts(const std::string& path) {
    return files::regularFileFacts(path);
}

} // namespace quelvano
