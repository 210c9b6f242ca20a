/*
 * Corrects a drive's family from what the drive was seen to keep; only Posix can change.
 */
#include "NameProbe.h"

namespace quelvano {

FilesystemFamily familyForWords(FilesystemFamily known, const DriveAnswers& answers) {
    if (known != FilesystemFamily::Posix || answers.keepsPermissions)
        return known;
    return answers.keepsOddSeconds ? FilesystemFamily::Exfat : FilesystemFamily::Fat;
}

} // namespace quelvano
