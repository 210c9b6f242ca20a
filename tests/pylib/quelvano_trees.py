"""Folders laid out and read back by the end-to-end tests: what a test writes into a source, and what it reads
from a destination, a source and the folders beside them after a run."""

import hashlib
import os
import re
import shutil

# The file that ties a destination to its drive, and the folder a job keeps what it deleted or replaced in.
DRIVE_MARKER = ".quelvano-disco"
LIXEIRA = ".quelvano-lixeira"


def write_tree(root, files):
    """Makes the files (path -> text) under root; a path ending in / is an empty folder."""
    for path, text in files.items():
        full = os.path.join(root, path)
        if path.endswith("/"):
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def read_files(root):
    """Every file under root, path -> text."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                found[os.path.relpath(os.path.join(folder, name), root)] = f.read()
    return found


def read_tree(root):
    """Every file (path -> text) and folder (path/ -> None) under root."""
    found = {}
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        prefix = "" if relative == "." else relative + "/"
        for name in folders:
            found[prefix + name + "/"] = None
        for name in files:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                found[prefix + name] = f.read()
    return found


def read_backup(root, where="", reader=read_files):
    """reader(root) of a destination a job checked out in, less the marker that ties it to its drive, which
    must be there (in the folder `where` below root, for a job whose source was a link): a random name of 32
    hex digits."""
    found = reader(root)
    marker = found.pop(where + DRIVE_MARKER, None)
    if marker is None or not re.fullmatch(r"[0-9a-f]{32}\n", marker):
        raise AssertionError(f"{root} holds no drive marker of its own: {marker!r}")
    return found


def snapshot(root):
    """Every entry under root (links not followed): a file's hash, times, mode and size; a folder's times,
    mode and size. Two equal snapshots tell an untouched tree."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(folder, name)
            info = os.lstat(full)
            digest = None
            if name in files and not os.path.islink(full):
                with open(full, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            found[os.path.relpath(full, root)] = (digest, info.st_mtime_ns, info.st_mode, info.st_size)
    return found


def set_time(path, moment):
    """Gives path (the link itself, for a link) the modification and access time `moment`."""
    os.utime(path, (moment, moment), follow_symlinks=False)


def remove(path):
    """Removes a folder with what it holds, or a file or link; nothing where nothing stands."""
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)
