"""Real drives for the end-to-end tests, mounted by the test and unmounted when it ends: a tmpfs, or a FUSE
mount of a fresh exFAT or NTFS image. All need root."""

import os
import subprocess


def mount_tmpfs(test, where, options="size=4m", name="tmpfs"):
    """Mounts a tmpfs named `name` at `where`, unmounted (lazily, should the test leave a process in it) when
    `test` ends. Gives None, or why this machine does not allow it."""
    if os.geteuid() != 0:
        return "mounting a tmpfs needs root"
    try:
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, name, where], capture_output=True,
                              text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired) as error:
        return str(error)
    if done.returncode != 0:
        return done.stderr.strip() or f"mount exited with {done.returncode}"
    test.addCleanup(subprocess.run, ["umount", "-l", where], capture_output=True, timeout=10)
    return None


def umount(where):
    """Unplugs the drive at `where`: its mount point is an empty folder again."""
    subprocess.run(["umount", where], check=True, timeout=10)


def mount_image(test, kind, where, label, image_folder, options=(), loop=False, size_mib=32):
    """A FUSE mount at `where` of a fresh filesystem image kept in image_folder: exFAT (exfat-fuse, on a loop
    device) or NTFS (ntfs-3g with `options`; on a loop device when `loop`, which the system then calls
    fuseblk). Unmounted, and the loop device let go, when `test` ends."""
    image = os.path.join(image_folder, f"{kind}-{os.path.basename(where)}.img")
    with open(image, "wb") as f:
        f.truncate(size_mib * 1024 * 1024)
    if kind == "exfat":
        subprocess.run(["mkfs.exfat", "-L", label, image], check=True, capture_output=True)
    else:
        subprocess.run(["mkntfs", "-F", "-f", "-L", label, image], check=True, capture_output=True)
    device = image
    if kind == "exfat" or loop:
        device = subprocess.run(["losetup", "-f", "--show", image], check=True, capture_output=True,
                                text=True).stdout.strip()
        test.addCleanup(subprocess.run, ["losetup", "-d", device], capture_output=True)
    mount = ["mount.exfat-fuse"] if kind == "exfat" else ["ntfs-3g", *options]
    subprocess.run([*mount, device, where], check=True, capture_output=True)
    test.addCleanup(subprocess.run, ["umount", where], capture_output=True)
