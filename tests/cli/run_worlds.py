#!/usr/bin/env python3
"""Small random worlds of folders, jobs and drives, each run a few times by the built program as cron runs it,
with changes between the runs (a drive unplugged or plugged back, the drive ties forgotten, a file rewritten or
deleted), and after every run the rules that no world may break:

1. nothing changes outside the jobs' targets and the program's own files;
2. no source changes;
3. a job said "conferida" left its target equal to what its source held when the run started, and every job
   tried has exactly one outcome line;
4. nothing is written under the mount point of an unplugged drive;
5. the settings file still holds every job;
6. a job with nothing in its way (its folders there, its drive plugged, no other job's target in or around its
   own, every file readable, the real rsync) checks out.

Hypothesis builds the worlds from a fixed seed, shrinks a world that breaks a rule to its smallest form and
prints it, with the line that replays it. Every world that once broke a rule is kept in run_worlds_kept.json and
replayed first, each run.

As root the program runs as the unprivileged user nobody (so that a file nobody may read is unreadable to it),
and the drives are tmpfs mounts under /mnt, a place where drives are mounted. Without root there are no drives;
where the program cannot run as nobody there are no unreadable files. Either is said once."""

import argparse
import dataclasses
import fnmatch
import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_command_line  # noqa: E402
from quelvano_trees import DRIVE_MARKER as MARKER, LIXEIRA  # noqa: E402
from run_command_line import DROP_TO_NOBODY, NOBODY, RSYNC, CommandLineTest, events, write_tree  # noqa: E402,E501

from hypothesis import HealthCheck, given, note, seed, settings, strategies as st  # noqa: E402
from hypothesis.control import currently_in_test_context  # noqa: E402

KEPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_worlds_kept.json")
OWN_NAMES = (MARKER, LIXEIRA)
# The program's files beside the settings that a change may make a link to someone else's file.
OWN_FILES_LINKED = ("copia.log", "copia.discos", "copia.tarefas")

# The palette a world picks from. "@d1/..." lies on drive d1, a tmpfs mounted under /mnt; the rest lies in the
# world's own folder. Folder names repeat in different parents, as people's do.
DRIVES = ("d1", "d2")
# Every world holds these; a world adds any of the rest.
BASE = ("casa/Documentos/carta.txt", "trabalho/Documentos/planilha.ods", "atalho-docs")
FILES = (
    "casa/Documentos/carta.txt",
    "trabalho/Documentos/planilha.ods",
    "casa/Documentos/notas/lista.txt",
    "casa/Fotos/praia.jpg",
    "trabalho/relatorio.txt",
    "casa/Documentos/rascunho.tmp",
    "trabalho/Documentos/antigo.bak",
    "backup/velho.txt",
    "backup/Documentos/sobra.txt",
    "@d1/outro.txt",
    "@d1/Documentos/antiga.txt",
    "@d2/outro.txt",
)
LINKS = {
    "casa/Documentos/atalho": "carta.txt",
    "casa/fotos-link": "Fotos",
    "atalho-docs": "casa/Documentos",
}
# A source that is itself a backup holds a drive marker and a lixeira of its own.
SOURCE_MARKERS = {
    "casa/Documentos/" + MARKER: "0123456789abcdef0123456789abcdef\n",
    f"casa/Documentos/{LIXEIRA}/2020-01-01/Documentos/velho.txt": "de 2020\n",
}
EMPTY_FOLDERS = ("trabalho/vazia",)
ITEMS = tuple(i for i in FILES + tuple(LINKS) + tuple(SOURCE_MARKERS) + EMPTY_FOLDERS if i not in BASE)
ALWAYS_THERE = ("casa", "trabalho", "backup")
SOURCES = ("casa/Documentos", "trabalho/Documentos", "casa", "trabalho", "atalho-docs", "casa/Fotos", "backup",
           "@d1", "@d1/Documentos")
DESTINATIONS = ("backup", "@d1", "backup/Documentos", "@d2", "casa", "casa/Documentos", "trabalho",
                "@d1/Documentos")
PATTERNS = ("*.tmp", "*.bak")
UNREADABLE = ("casa/Documentos/carta.txt", "trabalho/Documentos/planilha.ods")
DELETABLE = FILES + ("casa/Documentos/notas", "casa/Fotos", "trabalho/Documentos", "casa/Documentos",
                     "@d1/Documentos")
MARKER_FOLDERS = ("casa/Documentos", "trabalho/Documentos", "casa")
# The file an rsync stand-in rewrites while rsync copies it: large enough to be read over several moments.
BIG = "casa/Documentos/grande.bin"
BIG_SIZE = 2 * 1024 * 1024
# rsync as the user sets it: the real one, one that rewrites BIG while it copies it, or a program that is no
# rsync at all and says it did everything.
RSYNC_KINDS = ("rsync",) * 4 + ("tearing", "/bin/true")
# What --leave-out can leave out of the worlds, to look for a break past one already known.
FEATURES = {
    "drives": "tmpfs drives under /mnt",
    "unplugging": "drives unplugged (all are plugged throughout)",
    "unplugged-at-start": "drives unplugged on the first run",
    "unreadable": "files the program may not read",
    "tearing": "an rsync during whose copy a file is rewritten",
    "true-rsync": "/bin/true as rsync",
    "link-source": "a source that is a link to a folder",
    "link-settings": "the settings given through a link",
    "forget-ties": "the drive ties deleted between runs",
    "own-file-links": "the history or a state file beside the settings made a link to another file",
    "markers": "drive markers and lixeiras inside sources",
    "lixeira": "the lixeira",
    "patterns": "exclusion patterns",
    "trailing-slash": 'sources ending in "/"',
    "several-jobs": "more than one job",
    "sources-in-destination": "destinations that hold a source",
    "overlapping-jobs": "jobs whose targets hold a source or each other",
}


@dataclasses.dataclass(frozen=True)
class Job:
    source: str
    slash: bool
    destination: str


@dataclasses.dataclass(frozen=True)
class Change:
    """Done between two runs: unplug or plug a drive, forget the drive ties, rewrite or delete an item, give a
    folder a drive marker of its own."""
    kind: str
    what: str = ""


@dataclasses.dataclass(frozen=True)
class Run:
    changes: tuple = ()
    through_link: bool = False


@dataclasses.dataclass(frozen=True)
class World:
    items: tuple
    jobs: tuple
    plugged: tuple = ()
    rsync: str = "rsync"
    lixeira: bool = False
    patterns: tuple = ()
    unreadable: tuple = ()
    runs: tuple = (Run(), Run())

    def to_json(self):
        """The world as run_worlds_kept.json keeps it: what differs from the defaults."""
        defaults = dataclasses.asdict(World(items=(), jobs=()))
        data = {k: v for k, v in dataclasses.asdict(self).items() if k == "jobs" or v != defaults[k]}
        if "runs" in data:
            data["runs"] = [{"changes": [{k: v for k, v in c.items() if v} for c in run["changes"]]} |
                            ({"through_link": True} if run["through_link"] else {}) for run in data["runs"]]
            data["runs"] = [{k: v for k, v in run.items() if v} for run in data["runs"]]
        return json.dumps(data, ensure_ascii=False, separators=(", ", ": "))

    @staticmethod
    def from_json(data):
        """A world from to_json()'s text read back, where the fields left out have their defaults."""
        data = dict(data)
        data["jobs"] = tuple(Job(**job) for job in data["jobs"])
        if "runs" in data:
            data["runs"] = tuple(Run(tuple(Change(**c) for c in run.get("changes", ())),
                                     run.get("through_link", False)) for run in data["runs"])
        for name in ("items", "plugged", "patterns", "unreadable"):
            data[name] = tuple(data.get(name, ()))
        return World(**data)


def in_palette_order(palette):
    return lambda chosen: tuple(item for item in palette if item in chosen)


def worlds(leave_out=()):
    """Worlds without the features left out (FEATURES)."""
    def kept(palette, feature_of):
        """The palette less what needs a feature left out."""
        return tuple(p for p in palette if feature_of(p) not in leave_out)

    def drive_feature(place):
        return "drives" if place.startswith("@") else None

    items = kept(ITEMS, lambda i: "markers" if i in SOURCE_MARKERS else drive_feature(i))
    sources = kept(SOURCES, lambda s: "link-source" if s == "atalho-docs" else drive_feature(s))
    destinations = kept(DESTINATIONS, lambda d: "sources-in-destination" if d in ("casa", "casa/Documentos", "trabalho")
                        else drive_feature(d))
    rsyncs = kept(RSYNC_KINDS, lambda r: {"tearing": "tearing", "/bin/true": "true-rsync"}.get(r))
    slash = st.just(False) if "trailing-slash" in leave_out else st.booleans()
    job = st.builds(Job, st.sampled_from(sources), slash, st.sampled_from(destinations))
    changes = [st.builds(Change, st.just("rewrite"), st.sampled_from(kept(FILES + (BIG,), drive_feature))),
               st.builds(Change, st.just("delete"), st.sampled_from(kept(DELETABLE, drive_feature)))]
    if "drives" not in leave_out and "unplugging" not in leave_out:
        changes += [st.builds(Change, st.sampled_from(("unplug", "plug")), st.sampled_from(DRIVES))]
    if "forget-ties" not in leave_out:
        changes += [st.just(Change("forget_ties"))]
    if "markers" not in leave_out:
        changes += [st.builds(Change, st.just("add_marker"), st.sampled_from(MARKER_FOLDERS))]
    if "own-file-links" not in leave_out:
        changes += [st.builds(Change, st.just("link_own_file"), st.sampled_from(OWN_FILES_LINKED))]
    through_link = st.just(False) if "link-settings" in leave_out else st.booleans()
    later_run = st.builds(Run, st.lists(st.one_of(changes), max_size=3).map(tuple), through_link)
    none = st.just(())
    return st.builds(
        World,
        # Each item there or not, half and half: a world holds several; shrinking takes them away.
        items=st.tuples(*(st.booleans() for _ in items)).map(
            lambda there: tuple(item for item, here in zip(items, there) if here)),
        jobs=st.lists(job, min_size=1, max_size=1 if "several-jobs" in leave_out else 4).map(tuple).filter(
            lambda jobs: "overlapping-jobs" not in leave_out or not overlapping(jobs)),
        plugged=none if "drives" in leave_out else st.just(DRIVES) if {"unplugging", "unplugged-at-start"} & set(
            leave_out) else st.sets(st.sampled_from(DRIVES)).map(in_palette_order(DRIVES)),
        rsync=st.sampled_from(rsyncs),
        lixeira=st.just(False) if "lixeira" in leave_out else st.booleans(),
        patterns=none if "patterns" in leave_out else st.sets(st.sampled_from(PATTERNS)).map(
            in_palette_order(PATTERNS)),
        unreadable=none if "unreadable" in leave_out else st.sets(st.sampled_from(UNREADABLE), max_size=2).map(
            in_palette_order(UNREADABLE)),
        runs=st.tuples(through_link, st.lists(later_run, min_size=1, max_size=2)).map(
            lambda first_and_later: (Run((), first_and_later[0]), *first_and_later[1])))


def overlapping(jobs):
    """Whether a job's target holds a source, or holds or lies in another job's target, told from the names."""
    targets = [j.destination + ("" if j.slash else "/" + j.source.rpartition("/")[2]) for j in jobs]
    sources = {s for j in jobs for s in (j.source, LINKS.get(j.source, j.source))}
    return any(within(s, t) for t in targets for s in sources) or any(
        within(t, u) for i, t in enumerate(targets) for k, u in enumerate(targets) if i != k)


def uses(world, feature):
    """Whether a world needs a feature this machine may lack."""
    places = [j.source for j in world.jobs] + [j.destination for j in world.jobs] + list(world.items)
    places += [c.what for r in world.runs for c in r.changes]
    if feature == "drives":
        return bool(world.plugged) or any(p.startswith("@") for p in places) or any(
            c.kind in ("plug", "unplug") for r in world.runs for c in r.changes)
    if feature == "unreadable":
        return bool(world.unreadable)
    raise ValueError(feature)


# Broken rules, one exception type each: Hypothesis shrinks a world for each rule it sees broken.
class RuleBroken(AssertionError):
    pass


BROKEN = {n: type(f"Rule{n}Broken", (RuleBroken,), {}) for n in range(1, 7)}


def within(key, base):
    return key == base or key.startswith(base + "/")


def entry(path):
    """What a run may not change of one entry: a link's text; a folder's mode and owner; a file's mode, owner,
    size, time and content. A folder's own time changes with what lands in it, and is left out."""
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return ("link", os.readlink(path))
    mode = stat.S_IMODE(info.st_mode)
    if stat.S_ISDIR(info.st_mode):
        return ("folder", mode, info.st_uid, info.st_gid)
    if stat.S_ISREG(info.st_mode):
        digest = hashlib.sha256()
        # Without root, a file the world makes unreadable is read by its owner for a moment.
        unreadable = not os.access(path, os.R_OK)
        if unreadable:
            os.chmod(path, mode | stat.S_IRUSR)
        try:
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    digest.update(block)
        finally:
            if unreadable:
                os.chmod(path, mode)
        return ("file", mode, info.st_uid, info.st_gid, info.st_size, info.st_mtime_ns, digest.hexdigest())
    return ("other", info.st_mode)


def snapshot_of(tops):
    """Every entry under each top folder (key prefix -> folder), links not followed, keyed "prefix/relative"."""
    found = {}

    def walk(path, key):
        found[key] = entry(path)
        if found[key][0] == "folder":
            for child in sorted(os.listdir(path)):
                walk(os.path.join(path, child), key + "/" + child)

    for prefix, top in tops.items():
        if os.path.lexists(top):
            walk(top, prefix)
    return found


def content_view(snapshot, base, patterns):
    """What a copy of base must equal: each entry below it, less the excluded and the program's own marker and
    lixeira at its top, by kind, mode and content (owners and times aside)."""
    view = {}
    for key, found in snapshot.items():
        if not key.startswith(base + "/"):
            continue
        relative = key[len(base) + 1:]
        parts = relative.split("/")
        if parts[0] in OWN_NAMES or any(fnmatch.fnmatchcase(p, x) for p in parts for x in patterns):
            continue
        view[relative] = found[:2] if found[0] in ("link", "folder") else (found[0], found[1], found[-1])
    return view


def folders_holding_excluded(snapshot, base, patterns):
    """Folders below base that hold an excluded item: rsync keeps an excluded item in a target, and so the
    folders it is in, even where the source has neither."""
    holders = set()
    for key in snapshot:
        if key.startswith(base + "/"):
            parts = key[len(base) + 1:].split("/")
            excluded = [i for i, p in enumerate(parts) if any(fnmatch.fnmatchcase(p, x) for x in patterns)]
            if excluded:
                holders.update("/".join(parts[:n]) for n in range(1, excluded[0] + 1))
    return holders


def big_content(letter):
    line = letter * 63 + b"\n"
    return line * (BIG_SIZE // len(line)) + letter * (BIG_SIZE % len(line))


TEARING_RSYNC = r'''#!/usr/bin/python3
# rsync, slowed down; while it reads BIG the file is saved again, in place. Only the real copy is touched: a
# look (-n, --dry-run) or --version goes straight to rsync, and so does every copy after the first tear.
import os, subprocess, sys, time
RSYNC, BIG, RECORD, SIZE = {rsync!r}, {big!r}, {record!r}, {size!r}
words = sys.argv[1:]
def looks(word):
    return word in ("--dry-run", "--version") or (word[:1] == "-" and word[1:].isalpha() and "n" in word)
if any(map(looks, words)) or os.path.exists(RECORD):
    os.execv(RSYNC, [RSYNC] + words)
rsync = subprocess.Popen([RSYNC, "--bwlimit=2048"] + words)
def reading():
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == BIG:
                    return True
        except OSError:
            pass
    return False
while rsync.poll() is None:
    if reading():
        time.sleep(0.05)
        with open(BIG, "r+b") as f:
            letter = b"b" if f.read(1) == b"a" else b"a"
            line = letter * 63 + b"\n"
            f.seek(0)
            f.write(line * (SIZE // len(line)) + letter * (SIZE % len(line)))
        open(RECORD, "w").close()
        break
    time.sleep(0.01)
sys.exit(rsync.wait())
'''


@dataclasses.dataclass
class Placed:
    """A job's folders in one run, as snapshot keys: its source (through a link), its destination folder and its
    target, the folder rsync writes into."""
    number: int
    source: str
    real_source: str
    destination: str
    target: str
    owns: tuple


class Machine:
    """What this machine allows: drives (mounts, as root) and a user that cannot read what it may not (as root,
    through setpriv; as anyone else, that user)."""

    def __init__(self, program):
        self.root = os.geteuid() == 0
        self.drives = self.root
        self.drive_refusal = None if self.root else "mounting a tmpfs needs root"
        if self.root:
            self.drive_refusal = self.try_a_mount()
            self.drives = self.drive_refusal is None
        self.as_nobody = False
        self.nobody_refusal = None
        if self.root:
            try:
                probe = subprocess.run([*DROP_TO_NOBODY, program, "--version"], capture_output=True, text=True,
                                       timeout=30)
                self.as_nobody = probe.returncode == 0
                self.nobody_refusal = None if self.as_nobody else (probe.stderr.strip() or
                                                                   f"exit status {probe.returncode}")
            except (OSError, subprocess.TimeoutExpired) as error:
                self.nobody_refusal = str(error)
        self.unreadable = self.as_nobody or not self.root

    @staticmethod
    def try_a_mount():
        try:
            where = tempfile.mkdtemp(dir="/mnt", prefix="quelvano-worlds-")
        except OSError as error:
            return f"no folder under /mnt: {error}"
        try:
            done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "quelvano-worlds", where],
                                  capture_output=True, text=True, timeout=30)
            if done.returncode != 0:
                return done.stderr.strip() or f"mount exited with {done.returncode}"
            subprocess.run(["umount", where], check=True, timeout=30)
            return None
        except (OSError, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
            return str(error)
        finally:
            os.rmdir(where)

    def missing(self):
        """Features left out here, each with why."""
        said = {}
        if not self.drives:
            said["drives"] = self.drive_refusal
        if not self.unreadable:
            said["unreadable"] = f"the program cannot run as an unprivileged user: {self.nobody_refusal}"
        return said


class WorldOnDisk:
    """One world laid out: the user's folders in ROOT/w, the settings in ROOT/conf (and a link to them in
    ROOT/link), the drives' mount points in /mnt/quelvano-worlds-*/, and what an unplugged drive holds in
    ROOT/stash."""

    def __init__(self, world, machine, program, test):
        self.world = world
        self.machine = machine
        self.program = program
        self.test = test
        self.owner = NOBODY if machine.as_nobody else None
        # Under /tmp, which anyone may pass through, when the program runs as another user.
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="quelvano-worlds-",
                                                      dir="/tmp" if self.owner is not None else None))
        os.chmod(self.root, 0o755)
        self.mnt = None
        self.plugged = set()
        self.unreadable = list(world.unreadable) if machine.unreadable else []
        self.past = time.time() - 86400

    # Places.
    def folder(self, name):
        return os.path.join(self.root, name)

    def place(self, name):
        """Where a palette name is now: a drive's items on its mount point, or in its stash while unplugged."""
        if name.startswith("@"):
            drive, _, rest = name[1:].partition("/")
            base = os.path.join(self.mnt, drive) if drive in self.plugged else self.folder("stash/" + drive)
            return os.path.join(base, rest) if rest else base
        return os.path.join(self.folder("w"), name)

    def job_place(self, name):
        """A job's path: on a drive, always its mount point."""
        if name.startswith("@"):
            drive, _, rest = name[1:].partition("/")
            return os.path.join(self.mnt, drive, rest) if rest else os.path.join(self.mnt, drive)
        return os.path.join(self.folder("w"), name)

    def tops(self):
        tops = {p: self.folder(p) for p in ("w", "conf", "link")}
        if self.mnt:
            tops["mnt"] = self.mnt
        return tops

    def key(self, path):
        for prefix, top in self.tops().items():
            if within(path, top):
                return prefix + path[len(top):]
        return "outside:" + path

    def give(self, path):
        """The world belongs to the user the program runs as."""
        if self.owner is None:
            return
        os.lchown(path, self.owner, self.owner)
        if os.path.isdir(path) and not os.path.islink(path):
            for folder, folders, files in os.walk(path):
                for name in folders + files:
                    os.lchown(os.path.join(folder, name), self.owner, self.owner)

    def age(self, path):
        """Items are from days ago, each from its own moment: rsync's quick check of sizes and times then tells
        apart two files of one size (on two drives, say), and sees any change made today."""
        for folder, folders, files in os.walk(path):
            for name in folders + files:
                self.age_one(os.path.join(folder, name))
        self.age_one(path)

    def age_one(self, path):
        name = os.path.relpath(path, self.root) if within(path, self.root) else self.key(path)
        moment = self.past - zlib.crc32(name.encode()) % 86400
        os.utime(path, (moment, moment), follow_symlinks=False)

    # Laying out.
    def lay_out(self):
        for name in ("w", "conf", "link", "bin", "stash", "scratch"):
            os.makedirs(self.folder(name))
        if uses(self.world, "drives"):
            self.mnt = os.path.realpath(tempfile.mkdtemp(dir="/mnt", prefix="quelvano-worlds-"))
            os.chmod(self.mnt, 0o755)
            for drive in DRIVES:
                os.makedirs(os.path.join(self.mnt, drive))
                os.makedirs(self.folder("stash/" + drive))
                self.give(os.path.join(self.mnt, drive))
            for drive in self.world.plugged:
                self.plug(drive)
        for name in ALWAYS_THERE:
            os.makedirs(self.place(name), exist_ok=True)
        items = list(BASE) + list(self.world.items) + ([BIG] if self.world.rsync == "tearing" else [])
        for item in items:
            path = self.place(item)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if item in LINKS:
                os.symlink(LINKS[item], path)
            elif item in EMPTY_FOLDERS:
                os.makedirs(path, exist_ok=True)
            elif item == BIG:
                with open(path, "wb") as f:
                    f.write(big_content(b"a"))
            else:
                write_tree(os.path.dirname(path), {os.path.basename(path): SOURCE_MARKERS.get(item, item + "\n")})
        for base in [self.folder("w")] + [self.place("@" + d) for d in DRIVES if self.mnt]:
            self.give(base)
            self.age(base)
        for item in self.unreadable:
            os.chmod(self.place(item), 0)
        for name in ("conf", "link", "scratch"):
            self.give(self.folder(name))
        self.settings = self.folder("conf/copia.ini")
        self.through_link = self.folder("link/copia.ini")
        rsync = {"rsync": RSYNC, "/bin/true": "/bin/true"}.get(self.world.rsync)
        if self.world.rsync == "tearing":
            rsync = self.folder("bin/rsync-e-usuario")
            with open(rsync, "w", encoding="utf-8") as f:
                f.write(TEARING_RSYNC.format(rsync=RSYNC, big=self.place(BIG), record=self.tear_record(),
                                             size=BIG_SIZE))
            os.chmod(rsync, 0o755)
        jobs = [(self.job_place(j.source) + ("/" if j.slash else ""), self.job_place(j.destination) + "/")
                for j in self.world.jobs]
        self.test.write_settings(jobs, self.world.patterns, rsync=rsync, where=self.settings,
                                 lixeira_days=30 if self.world.lixeira else None)
        os.symlink(self.settings, self.through_link)
        self.give(self.settings)
        self.give(self.through_link)

    def tear_record(self):
        return self.folder("scratch/rasgado")

    # Changes between runs.
    def mount(self, drive):
        options = "size=64m,mode=0755" + (f",uid={self.owner},gid={self.owner}" if self.owner is not None else "")
        subprocess.run(["mount", "-t", "tmpfs", "-o", options, f"quelvano-worlds-{drive}",
                        os.path.join(self.mnt, drive)], check=True, timeout=30)

    def plug(self, drive):
        if drive in self.plugged:
            return
        self.mount(drive)
        self.plugged.add(drive)
        subprocess.run(["cp", "-a", self.folder("stash/" + drive) + "/.", os.path.join(self.mnt, drive)],
                       check=True, timeout=60)

    def unplug(self, drive):
        if drive not in self.plugged:
            return
        stash = self.folder("stash/" + drive)
        shutil.rmtree(stash)
        os.makedirs(stash)
        subprocess.run(["cp", "-a", os.path.join(self.mnt, drive) + "/.", stash], check=True, timeout=60)
        subprocess.run(["umount", os.path.join(self.mnt, drive)], check=True, timeout=30)
        self.plugged.discard(drive)

    def change(self, change):
        if change.kind == "plug":
            self.plug(change.what)
        elif change.kind == "unplug":
            self.unplug(change.what)
        elif change.kind == "link_own_file":
            # A file of someone's, elsewhere, that the program's own file beside the settings now points to.
            target = self.folder("w/fora/" + change.what + ".txt")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", encoding="utf-8") as f:
                f.write("de outra pessoa\n")
            self.give(os.path.dirname(target))
            own = self.folder("conf/" + change.what)
            if os.path.lexists(own):
                os.remove(own)
            os.symlink(target, own)
            self.give(own)
        elif change.kind == "forget_ties":
            for folder in ("conf", "link"):
                if os.path.exists(self.folder(folder + "/copia.discos")):
                    os.remove(self.folder(folder + "/copia.discos"))
        elif change.kind == "rewrite":
            path = self.place(change.what)
            if os.path.isfile(path) and not os.path.islink(path):
                # Its mode stays: without root, an unreadable file is opened by its owner for a moment.
                mode = stat.S_IMODE(os.lstat(path).st_mode)
                os.chmod(path, mode | stat.S_IRUSR | stat.S_IWUSR)
                try:
                    with open(path, "ab") as f:
                        f.write(b"salvo de novo\n")
                finally:
                    os.chmod(path, mode)
        elif change.kind == "delete":
            path = self.place(change.what)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            elif os.path.lexists(path):
                os.remove(path)
        elif change.kind == "add_marker":
            folder = self.place(change.what)
            if os.path.isdir(folder) and not os.path.lexists(os.path.join(folder, MARKER)):
                # Another drive's marker, as in a folder that is itself a backup.
                write_tree(folder, {MARKER: hashlib.md5(change.what.encode()).hexdigest() + "\n"})
                self.give(os.path.join(folder, MARKER))
                self.age(os.path.join(folder, MARKER))
        else:
            raise ValueError(change.kind)

    def clean_up(self):
        for drive in list(self.plugged):
            done = subprocess.run(["umount", os.path.join(self.mnt, drive)], capture_output=True, timeout=30)
            if done.returncode != 0:
                subprocess.run(["umount", "-l", os.path.join(self.mnt, drive)], capture_output=True, timeout=30)
            self.plugged.discard(drive)
        if self.mnt:
            shutil.rmtree(self.mnt, ignore_errors=True)
        shutil.rmtree(self.root, ignore_errors=True)

    # Running.
    def placed_jobs(self):
        placed = []
        for number, job in enumerate(self.world.jobs, 1):
            source = self.job_place(job.source)
            destination = os.path.realpath(self.job_place(job.destination))
            target = destination if job.slash else os.path.join(destination, os.path.basename(source))
            placed.append(Placed(number, self.key(source), self.key(os.path.realpath(source)),
                                 self.key(destination), self.key(target),
                                 tuple(self.key(os.path.join(destination, n)) for n in OWN_NAMES)))
        return placed

    def run_program(self, through_link):
        settings_path = self.through_link if through_link else self.settings
        self.test.folder = self.folder("conf")
        command = [*DROP_TO_NOBODY, self.program] if self.owner is not None else [self.program]
        return self.test.quelvano(*command[1:], "--run", "--settings", settings_path, command=command[0])

    def jobs_in_settings(self):
        if not os.path.isfile(self.settings):
            return None
        with open(self.settings, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
        jobs, section = {}, None
        for line in lines:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].upper()
            elif section == "JOBS" and "=" in line:
                name, value = line.split("=", 1)
                if re.fullmatch(r"job(src|dest)\d+", name.strip().lower()):
                    jobs[name.strip().lower()] = value.strip()
        return jobs


OUTCOME = re.compile(r"^ - Tarefa(\d+) (conferida|com problema:|não executada:|não iniciada|interrompida)")
OWN_SETTINGS_FILE = re.compile(r"copia\.(log(\.\d+)?|discos|tarefas|ini\.lock)|.*\.tmp")


class RunCheck:
    """The rules, checked on one run of one world."""

    def __init__(self, disk, index, placed, before, after, result, jobs_before):
        self.disk = disk
        self.world = disk.world
        self.index = index
        self.placed = placed
        self.before = before
        self.after = after
        self.result = result
        self.jobs_before = jobs_before
        self.broken = []
        self.outcomes = {}
        # The file rewritten during its copy: a job may have copied it as it was or as it became, not torn.
        self.torn_key = disk.key(disk.place(BIG)) if os.path.exists(disk.tear_record()) else None

    def breaks(self, rule, text):
        self.broken.append((rule, text))

    def is_folder(self, snapshot, key):
        return snapshot.get(key, ("",))[0] == "folder"

    def source_roots(self):
        return {k for p in self.placed for k in (p.source, p.real_source)}

    def check_outcome_lines(self):
        for line in events(self.result.stdout):
            found = OUTCOME.match(line)
            if found:
                self.outcomes.setdefault(int(found.group(1)), []).append(line)
        for number in range(1, len(self.placed) + 1):
            if len(self.outcomes.get(number, [])) != 1:
                self.breaks(3, f"Tarefa{number} has {len(self.outcomes.get(number, []))} outcome lines")
        if set(self.outcomes) - set(range(1, len(self.placed) + 1)):
            self.breaks(3, f"outcome lines of jobs that are not there: {sorted(self.outcomes)}")
        all_checked_out = all(self.checked_out(p.number) for p in self.placed)
        if self.result.returncode != (0 if all_checked_out else 1):
            self.breaks(3, f"exit status {self.result.returncode} with every job checked out: {all_checked_out}")

    def checked_out(self, number):
        lines = self.outcomes.get(number, [])
        return len(lines) == 1 and lines[0].startswith(f" - Tarefa{number} conferida")

    def allowed_anywhere(self, key):
        """The jobs' targets and the program's own files: in destination folders, and beside the settings."""
        if any(within(key, p.target) or any(within(key, own) for own in p.owns) for p in self.placed):
            return True
        folder, _, name = key.rpartition("/")
        if (folder == "conf" and name == "copia.ini") or (folder in ("conf", "link") and
                                                           OWN_SETTINGS_FILE.fullmatch(name)):
            return True
        return key == self.torn_key

    def changed(self):
        return sorted(k for k in set(self.before) | set(self.after) if self.before.get(k) != self.after.get(k))

    def check_nothing_changes_elsewhere(self):
        outside = [k for k in self.changed() if not self.allowed_anywhere(k)]
        if outside:
            self.breaks(1, f"changed outside the targets and the program's own files: {outside[:10]}")

    def check_sources_stay(self):
        roots = self.source_roots()
        # Another job's target inside a source is that job's to write (a chain: a later job copies what an
        # earlier one wrote), unless it holds a source itself or lies in an earlier job's source.
        writable = [(p.number, p.target) for p in self.placed
                    if not any(within(r, p.target) and r != p.target for r in roots)
                    and not any(within(p.target, r) for q in self.placed if q.number < p.number
                                for r in (q.source, q.real_source))]
        owns = [own for p in self.placed for own in p.owns]
        for p in self.placed:
            if not self.is_folder(self.before, p.real_source):
                continue
            changed = [k for k in self.changed() if within(k, p.real_source) and k != self.torn_key and
                       not any(within(k, w) and number != p.number for number, w in writable) and
                       not any(within(k, own) for own in owns)]
            if changed:
                self.breaks(2, f"source of Tarefa{p.number} changed: {changed[:10]}")

    def check_checked_out_means_copied(self):
        patterns = self.world.patterns
        for p in self.placed:
            if not self.checked_out(p.number):
                continue
            start = content_view(self.before, p.real_source, patterns)
            end = content_view(self.after, p.real_source, patterns)
            got = content_view(self.after, p.target, patterns)
            for kept in folders_holding_excluded(self.after, p.target, patterns) - set(start) - set(end):
                got.pop(kept, None)
            # What other jobs write inside this source during the run, and the file rewritten while rsync read it,
            # may be copied as it was or as it became.
            moving = [k for q in self.placed if q.number != p.number for k in (q.target,) + q.owns]
            if self.torn_key:
                moving.append(self.torn_key)
            regions = []
            for k in moving:
                if within(p.real_source, k):
                    regions = [""]
                    break
                if within(k, p.real_source):
                    regions.append(k[len(p.real_source) + 1:])

            def part(view, region):
                return {r: v for r, v in view.items() if region == "" or within(r, region)}

            def rest(view):
                return {r: v for r, v in view.items() if not any(region == "" or within(r, region)
                                                                 for region in regions)}

            torn = [r or "." for r in regions if part(got, r) not in (part(start, r), part(end, r))]
            if rest(got) != rest(start) or torn:
                missing = sorted(set(rest(start)) - set(rest(got)))
                extra = sorted(set(rest(got)) - set(rest(start)))
                different = sorted(r for r in set(rest(got)) & set(rest(start)) if got[r] != start[r])
                told = [f"{what} {names[:5]}" for what, names in (
                    ("missing", missing), ("extra", extra), ("different", different),
                    ("copied neither as it was nor as it became", torn)) if names]
                self.breaks(3, f"Tarefa{p.number} conferida but {p.target} is not {p.real_source}: {'; '.join(told)}")

    def check_unplugged_drives_stay_empty(self, unplugged):
        for drive in unplugged:
            base = "mnt/" + drive
            written = sorted(k for k in self.after if k.startswith(base + "/"))
            if written or self.after.get(base) != self.before.get(base):
                self.breaks(4, f"written onto the mount point of unplugged drive {drive}: {written[:10]}")

    def check_settings_keep_the_jobs(self):
        jobs = self.disk.jobs_in_settings()
        if jobs != self.jobs_before:
            self.breaks(5, f"the settings' jobs were {self.jobs_before}, now {jobs}")

    def nothing_in_the_way(self, p, unplugged):
        """Whether a job has every reason to check out: checked conservatively, so that any refusal the
        program may rightly make leaves it out."""
        if self.world.rsync != "rsync":
            return False
        if any(within(k, "mnt/" + d) for k in (p.source, p.real_source, p.destination) for d in unplugged):
            return False
        if not self.is_folder(self.before, p.real_source) or not self.is_folder(self.before, p.destination):
            return False
        source_items = [k for k in self.before if k.startswith(p.real_source + "/")]
        if not source_items and any(k.startswith(p.target + "/") for k in self.before):
            return False
        unreadable = [self.disk.key(self.disk.place(u)) for u in self.disk.unreadable]
        if any(within(u, p.real_source) for u in unreadable):
            return False
        if any(within(q.target, p.target) or within(p.target, q.target) for q in self.placed if q is not p):
            return False
        if any(within(root, p.target) for root in self.source_roots()):
            return False
        # Writing into an earlier job's source would replace what that job backs up.
        if any(within(p.target, root) for q in self.placed if q.number < p.number
               for root in (q.source, q.real_source)):
            return False
        if within(p.destination, p.real_source) or within(p.target, p.real_source):
            return False
        start = content_view(self.before, p.real_source, self.world.patterns)
        held = content_view(self.before, p.target, self.world.patterns)
        return len(set(held) - set(start)) < 5

    def check_free_jobs_check_out(self, free):
        for p in self.placed:
            if p.number in free and not self.checked_out(p.number):
                self.breaks(6, f"Tarefa{p.number} had nothing in its way but: {self.outcomes.get(p.number)}")

    def report(self):
        if not self.broken:
            return
        output = "\n".join(events(self.result.stdout))
        text = "\n".join(f"rule {rule}: {what}" for rule, what in self.broken)
        raise BROKEN[self.broken[0][0]](
            f"run {self.index + 1} of {self.world!r}\n{text}\nexit status {self.result.returncode}; "
            f"the run said:\n{output}\nstandard error:\n{self.result.stderr}")


def check_world(world, machine, program, test):
    """Lays the world out, runs it run after run and checks the rules after each."""
    if currently_in_test_context():
        note(f"replay with: --world '{world.to_json()}'")
    disk = WorldOnDisk(world, machine, program, test)
    try:
        disk.lay_out()
        for index, run in enumerate(world.runs):
            for change in run.changes:
                disk.change(change)
            if os.path.exists(disk.tear_record()):
                os.remove(disk.tear_record())
            unplugged = [d for d in DRIVES if disk.mnt and d not in disk.plugged]
            placed = disk.placed_jobs()
            before = snapshot_of(disk.tops())
            jobs_before = disk.jobs_in_settings()
            probe = RunCheck(disk, index, placed, before, before, None, jobs_before)
            free = {p.number for p in placed if probe.nothing_in_the_way(p, unplugged)}

            result = disk.run_program(run.through_link)
            if test.options.verbose:
                print(f"run {index + 1} of {world!r}, free: {sorted(free)}", *events(result.stdout), sep="\n  ")

            after = snapshot_of(disk.tops())
            check = RunCheck(disk, index, placed, before, after, result, jobs_before)
            check.check_outcome_lines()
            check.check_unplugged_drives_stay_empty(unplugged)
            check.check_sources_stay()
            check.check_nothing_changes_elsewhere()
            check.check_settings_keep_the_jobs()
            check.check_checked_out_means_copied()
            check.check_free_jobs_check_out(free)
            check.report()
    finally:
        disk.clean_up()


class WorldsTest(CommandLineTest):
    options = None
    machine = None

    def setUp(self):
        # Each world lays out its own folders.
        self.folder = None

    def check(self, world):
        check_world(world, self.machine, run_command_line.program, self)

    def test_kept_worlds_still_keep_the_rules(self):
        if self.options.skip_kept:
            self.skipTest("--skip-kept")
        with open(KEPT, encoding="utf-8") as f:
            kept = json.load(f)
        for case in kept:
            world = World.from_json(case["world"])
            with self.subTest(case["why"]):
                lacking = [f for f in self.machine.missing() if uses(world, f)]
                if lacking:
                    self.skipTest(f"needs {', '.join(lacking)}")
                self.check(world)

    def test_random_worlds_keep_the_rules(self):
        options = self.options
        if options.world:
            self.check(World.from_json(json.loads(options.world)))
            return
        leave_out = set(options.leave_out) | set(self.machine.missing())

        @settings(database=None, deadline=None, max_examples=options.count, print_blob=True,
                  suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large, HealthCheck.filter_too_much])
        @seed(options.seed)
        @given(world=worlds(leave_out))
        def keep_the_rules(world):
            self.check(world)

        keep_the_rules()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--seed", type=int, default=20261217, help="Hypothesis's seed")
    # About two and a half minutes on two cores.
    parser.add_argument("--count", type=int, default=250, help="how many random worlds")
    parser.add_argument("--leave-out", type=lambda text: [f for f in text.split(",") if f], default=[],
                        help="features left out of the worlds, separated by commas: " +
                        "; ".join(f"{name} ({what})" for name, what in FEATURES.items()))
    parser.add_argument("--world", help="replays one world, given as the JSON that a failure prints")
    parser.add_argument("--skip-kept", action="store_true", help="leaves out the kept worlds")
    parser.add_argument("--verbose", action="store_true", help="prints each world and what each run said")
    parser.add_argument("tests", nargs="*", help="test methods of this file; all by default")
    options = parser.parse_args()
    unknown = set(options.leave_out) - set(FEATURES)
    if unknown:
        parser.error(f"unknown features: {', '.join(sorted(unknown))}")
    run_command_line.program = os.path.abspath(options.program)
    WorldsTest.options = options
    WorldsTest.machine = Machine(run_command_line.program)
    for feature, why in WorldsTest.machine.missing().items():
        print(f"worlds without {feature}: {why}", flush=True)
    loader = unittest.defaultTestLoader
    module = sys.modules[__name__]
    suite = (loader.loadTestsFromNames([f"WorldsTest.{t}" for t in options.tests], module) if options.tests
             else loader.loadTestsFromTestCase(WorldsTest))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
