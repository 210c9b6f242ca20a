/*
 * Checks how places for removable drives are recognised: first by reading mount points from the
 * text of a filesystem table, then by judging from a path, the root of the filesystem it lies on
 * and those mount points whether its drive is missing. Both work on plain values given here, so no
 * real drive is needed.
 */
#include "platform/DrivePlaces.h"

#include <gtest/gtest.h>

namespace quelvano {
namespace {

// The table writes special bytes in octal: \040 is a space and \303\263 the two UTF-8 bytes of
// "ó". The root, the swap entry with no mount point and the commented lines are left out; leading
// blanks and tabs are accepted.
TEST(DrivePlaces, TheFilesystemTablesMountPointsAreReadWithTheirEscapes) {
    const char* fstab = "# /etc/fstab: static file system information.\n"
                        "UUID=1234 /               ext4    errors=remount-ro 0       1\n"
                        "UUID=5678 none            swap    sw              0       0\n"
                        "\n"
                        "LABEL=COPIA /srv/c\\303\\263pia\\040de\\040seguran\\303\\247a exfat noauto 0 0\n"
                        "  /dev/sdc1\t/mnt/usb\tvfat\tuser,noauto\t0\t0\n"
                        "#/dev/sdd1 /mnt/velho ext4 defaults 0 2\n";
    EXPECT_EQ(fstabMountPoints(fstab), (std::vector<std::string>{"/srv/cópia de segurança", "/mnt/usb"}));
}

// A drive counts as missing when the path is at or below a place for drives but its mount root is
// still "/". Names are matched whole, so /srv/backup-velho does not fall under /srv/backup, and
// /mnt itself is no drive's place.
TEST(DrivePlaces, APlaceForADriveWithTheDriveMissingIsToldFromOneWithItsDriveOrAnyOtherFolder) {
    const std::vector<std::string> listed{"/srv/backup", "/home"};
    const struct {
        const char* name;
        const char* path;
        const char* mountRoot;
        bool missing;
    } cases[] = {
        {"a desktop's mount point, unplugged", "/media/ana/COPIA", "/", true},
        {"a desktop's mount point, plugged", "/media/ana/COPIA", "/media/ana/COPIA", false},
        {"a folder inside a plugged drive", "/media/ana/COPIA/fotos", "/media/ana/COPIA", false},
        {"a drive mounted by hand under /mnt, unplugged", "/mnt/usb/", "/", true},
        {"under /run/media, unplugged", "/run/media/ana/X", "/", true},
        {"/mnt itself", "/mnt", "/", false},
        {"a listed mount point, unplugged", "/srv/backup", "/", true},
        {"below a listed mount point, unplugged", "/srv/backup/ana", "/", true},
        {"a listed mount point, plugged", "/srv/backup", "/srv/backup", false},
        {"a listed home partition, mounted", "/home/ana/copia", "/home", false},
        {"a neighbour sharing the name's start", "/srv/backup-velho", "/", false},
        {"a plain folder", "/var/copias", "/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driveMissingAt(c.path, c.mountRoot, listed), c.missing) << c.name;
}

} // namespace
} // namespace quelvano
