#pragma once

#include "FilesystemFamily.h"
#include "NameFit.h"

#include <optional>
#include <string>

namespace quelvano {

// What a drive was seen to do with what was made in it.
struct DriveAnswers {
    NameRules names;
    bool keepsPermissions = true;
    bool keepsOddSeconds = true;
};

// Asks a destination's drive itself, where its filesystem cannot be told or does not tell everything (a
// FUSE drive whose device only root may read, a network share, NTFS mounted with Windows' name rules): it
// makes names in a folder of its own in the destination, sees which the drive refuses or takes as one, and
// removes all it made. The start-up gives the real one; tests give their own.
class NameProbe {
public:
    virtual ~NameProbe() = default;

    // `destination` is a path the system opens; it is asked, or its parent while rsync is yet to make it.
    // None when nothing could be made there.
    virtual std::optional<DriveAnswers> ask(const std::string& destination) = 0;
};

// The family whose rsync words fit a drive `known` as this family that gave these answers: a drive of
// unknown type that keeps no permissions gets the words of exFAT, or of FAT when it keeps only even seconds.
FilesystemFamily familyForWords(FilesystemFamily known, const DriveAnswers& answers);

} // namespace quelvano
