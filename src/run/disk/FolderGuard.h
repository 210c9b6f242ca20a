#pragma once

#include "FileFacts.h"
#include "LocalFiles.h"
#include "NameFit.h"
#include "model/JobTable.h"
#include "model/PathForm.h"

#include <optional>
#include <string>
#include <vector>

namespace quelvano {

enum class FolderState { Missing, Empty, HoldsEntries };

// Looks at folders on the disk; tests give their own.
class FolderProbe {
public:
    virtual ~FolderProbe() = default;
    // Anything that is not a folder, or cannot be read, counts as missing.
    virtual FolderState state(const std::string& path) = 0;
    // The path with every link in it followed, as far as it exists, in the form this system compares.
    virtual std::string resolved(const std::string& path) { return path; }
    // True when the path itself is a symbolic link, whatever it points to.
    virtual bool isLink(const std::string& /*path*/) { return false; }
    // Everything below the folder, each folder before what it holds; links are listed, not followed.
    virtual std::vector<SourceEntry> entriesBelow(const std::string& /*path*/) { return {}; }
    // The names of the folders right in `path`; none when it cannot be read.
    virtual std::vector<std::string> foldersIn(const std::string& /*path*/) { return {}; }
    // Every entry right in `path`, a link told as one and not followed; none when it cannot be read.
    virtual std::vector<files::FolderEntry> entriesIn(const std::string& /*path*/) { return {}; }
    // Removes the entry `name` of `folder` and everything below it, following no link (files::removeTree).
    virtual files::TreeRemoval removeTree(const std::string& /*folder*/, const std::string& /*name*/) {
        return {};
    }
    // The size and time of a regular file, its link not followed; none for anything else.
    virtual std::optional<FileFacts> fileFacts(const std::string& /*path*/) { return std::nullopt; }
};

// The folder rsync writes the job's items into, in rsync's form.
std::string folderWrittenInto(const std::string& source, const std::string& destination);

// The job as rsync is to be given it. A source that is a link to a folder would be copied as the link
// itself, in place of last week's copy of the folder; it is given as the folder's contents, with a
// trailing "/", into the folder of the link's name in the destination, as a real folder is copied.
Job rsyncJob(const Job& job, PathStyle style, FolderProbe& folders);

// Why a job must not run on what it would be given: a value of the job, a pattern or a program path that
// the settings file cannot give back whole (a hand-edited file), where Windows' reading would cut it and a
// run on what is left would copy to or delete in another folder. Nothing when every value fits.
std::optional<std::string> refusalOfStoredValues(const Job& job, const std::vector<std::string>& patterns,
                                                 const std::string& rsyncPath,
                                                 const std::string& terminalPath);

// Why a job's folders cannot be used at all: a relative one would be read against whatever folder the
// program happens to run in. Nothing when both are absolute.
std::optional<std::string> refusalOfRelativePaths(const Job& job, PathStyle style);

// Why a job must not start, since rsync would copy nothing, copy into its own source, read a word as an
// option or delete the backup; nothing when it may. `job` is as its row holds it, its paths in rsync's
// form for `style`.
std::optional<std::string> refusalBeforeStart(const Job& job, PathStyle style, FolderProbe& folders);

} // namespace quelvano
