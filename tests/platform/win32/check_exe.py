"""Checks a mingw build's quelvano.exe as a file, with no Wine: the kind of program Windows sees (PE32 for the
32-bit build, PE32+ for the 64-bit one, a GUI program), that it needs no DLL beyond Windows' own, that its
size stays in bounds, and that its icon and version resources are there. Prints one "ok: " line per check
passed and exits 1 at the first that fails.

    check_exe.py BUILD_FOLDER"""

import json
import os
import re
import sys

import pefile

# DLLs every Windows since XP ships in System32; anything else (libstdc++-6.dll, libwinpthread-1.dll, a Qt
# DLL) would make the program fail to start on a user's machine.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "ws2_32.dll",
    "msimg32.dll", "windowscodecs.dll", "riched20.dll", "msftedit.dll",
}
# Statically linked and stripped by the linker's section garbage collection, the program is well under
# this as long as nothing it links uses the standard streams or std::filesystem, which bring the C++
# locale machinery (about 0.9 MB); a debug build or a library linked in whole shows here too.
SIZE_LIMIT = 1024 * 1024

MACHINES = {"win32": (pefile.OPTIONAL_HEADER_MAGIC_PE, 0x14C, "PE32, Intel 80386"),
            "win64": (pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS, 0x8664, "PE32+, x86-64")}


class CheckFailed(Exception):
    pass


def check(condition, passed, failed):
    if not condition:
        raise CheckFailed(failed)
    print(f"ok: {passed}", flush=True)


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.MULTILINE)
    return found.group(1)


def resource_types(pe):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return set()
    return {entry.id for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries}


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
    return strings


def check_program(build):
    with open(os.path.join(build, "wine-window.json"), encoding="utf-8") as file:
        program = json.load(file)["program"]
    with open(os.path.join(build, "wine-arch.txt"), encoding="utf-8") as file:
        arch = file.read().strip()
    name = os.path.basename(program)
    check(os.path.isfile(program), f"{program} is built", f"{program} is missing; build the preset first")

    pe = pefile.PE(program)
    magic, machine, kind = MACHINES[arch]
    check(pe.OPTIONAL_HEADER.Magic == magic and pe.FILE_HEADER.Machine == machine, f"{name} is {kind}",
          f"{name} is not {kind} (magic {pe.OPTIONAL_HEADER.Magic:#x}, machine {pe.FILE_HEADER.Machine:#x})")
    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
          f"{name} is a GUI program", f"{name} is not a GUI program (subsystem {pe.OPTIONAL_HEADER.Subsystem})")

    imported = sorted(entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [dll for dll in imported if dll not in WINDOWS_DLLS and not dll.startswith("api-ms-win-")]
    check(imported and not foreign, f"{name} needs only Windows' own DLLs ({', '.join(imported)})",
          f"{name} needs DLLs Windows does not ship: {', '.join(foreign) or 'none imported at all'}")

    size = os.path.getsize(program)
    check(size < SIZE_LIMIT, f"{name} is {size / 1048576:.2f} MiB",
          f"{name} is {size / 1048576:.2f} MiB, over {SIZE_LIMIT / 1048576:.0f} MiB")

    types = resource_types(pe)
    check(pefile.RESOURCE_TYPE["RT_GROUP_ICON"] in types and pefile.RESOURCE_TYPE["RT_ICON"] in types,
          f"{name} carries its icon", f"{name} has no icon resource")
    version = project_version(build)
    strings = version_strings(pe)
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    fixed_version = (f"{fixed.FileVersionMS >> 16}.{fixed.FileVersionMS & 0xFFFF}."
                     f"{fixed.FileVersionLS >> 16}.{fixed.FileVersionLS & 0xFFFF}") if fixed else None
    check(strings.get("FileVersion") == version and fixed_version == version,
          f"{name}'s version resource says {version}",
          f"{name}'s version resource says {strings.get('FileVersion')} ({fixed_version}), not {version}")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        check_program(sys.argv[1])
    except (CheckFailed, OSError, pefile.PEFormatError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
