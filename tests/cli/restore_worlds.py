#!/usr/bin/env python3
"""Small random worlds for the restore: a source is backed up by the built program, then changed at random (files
rewritten newer or older than their copy, items deleted, a folder or link turned into a file, a file into a folder
or a link, links pointed elsewhere, modes and folder times changed), then `--restore --dry-run` and `--restore`
run. After them, the rules that no restore may break:

1. the dry run changes nothing, in the source or the copy, and the restore changes nothing in the copy;
2. no item of the source that is newer than its copy, of another kind, or not in the copy at all changes, and
   nothing is written through a link;
3. a file older than its copy is replaced by it, keeping its own mode;
4. everything the copy holds that the source lost comes back, unless an item of another kind stands in its way;
5. no item's mode changes, nor a folder's time where nothing was brought back into it, and nothing else appears;
6. the restore checks out, and its preview counts exactly the items it brought back or replaced.

As root, half the copies lie on an exFAT image (exfat-fuse on a loop device), whose made-up modes must reach no
item of the source that was there.

Hypothesis builds the worlds from a fixed seed, shrinks a world that breaks a rule to its smallest form and prints
it with the line that replays it."""

import argparse
import dataclasses
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_command_line  # noqa: E402
from run_command_line import CommandLineTest, events  # noqa: E402
from quelvano_trees import DRIVE_MARKER as MARKER, remove, set_time  # noqa: E402
from run_worlds import entry  # noqa: E402

from hypothesis import HealthCheck, given, note, seed, settings, strategies as st  # noqa: E402
from hypothesis.control import currently_in_test_context  # noqa: E402

# The source's items, below casa/Documentos; a folder's items imply the folder.
FILES = ("carta.txt", "rascunho.md", "notas/lista.txt", "notas/velha.txt", "fotos/praia.jpg",
         "fotos/2019/festa.jpg", "nome\ncom quebra.txt", "estrela*[1].txt")
FOLDERS = ("notas", "fotos", "fotos/2019", "vazia")
LINKS = {"atalho": "carta.txt", "fotos-link": "fotos", "quebrado": "sumiu.txt"}
BASE = ("carta.txt", "notas/lista.txt", "fotos/praia.jpg", "atalho")
OPTIONAL = tuple(i for i in FILES + FOLDERS + tuple(LINKS) if i not in BASE)
PLACES = FILES + FOLDERS + tuple(LINKS) + ("novo.txt", "notas/nova")
CHANGES = ("newer", "older", "touch", "delete", "to_file", "to_folder", "to_link", "retarget", "chmod")
UMASK = 0o022
# When the copy is made: every item of the source is from then.
COPIED = time.time() - 86400


@dataclasses.dataclass(frozen=True)
class Change:
    kind: str
    what: str


@dataclasses.dataclass(frozen=True)
class World:
    items: tuple
    slash: bool
    changes: tuple
    # The copy on an exFAT drive, which keeps no modes, owners or links and shows every item as 0777.
    exfat: bool = False

    def to_json(self):
        return json.dumps({"items": self.items, "slash": self.slash, "exfat": self.exfat,
                           "changes": [[c.kind, c.what] for c in self.changes]}, ensure_ascii=False)

    @staticmethod
    def from_json(data):
        return World(tuple(data["items"]), data["slash"], tuple(Change(*c) for c in data["changes"]),
                     data.get("exfat", False))


def worlds(drives):
    return st.builds(
        World,
        items=st.tuples(*(st.booleans() for _ in OPTIONAL)).map(
            lambda there: tuple(i for i, here in zip(OPTIONAL, there) if here)),
        slash=st.booleans(),
        changes=st.lists(st.builds(Change, st.sampled_from(CHANGES), st.sampled_from(PLACES)),
                         min_size=1, max_size=6).map(tuple),
        exfat=st.booleans() if drives else st.just(False))


def exfat_refusal():
    """Why this machine cannot mount an exFAT image (root, mkfs.exfat, exfat-fuse, a loop device); None when it
    can."""
    if os.geteuid() != 0:
        return "mounting an exFAT image needs root"
    missing = [p for p in ("mkfs.exfat", "mount.exfat-fuse", "losetup") if not shutil.which(p)]
    return f"missing {', '.join(missing)}" if missing else None


def timed_entry(path):
    """run_worlds' entry() and, for a folder, its time."""
    found = entry(path)
    if found[0] == "folder":
        found += (os.lstat(path).st_mtime_ns,)
    return found


def tree(root):
    """Every entry below root, links not followed, keyed by its path from root; root itself as "."."""
    found = {".": timed_entry(root)}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(folder, name)
            found[os.path.relpath(full, root)] = timed_entry(full)
    return found


def parent(key):
    return key.rpartition("/")[0] or "."


def ancestors(key):
    parts = key.split("/")
    return ["/".join(parts[:n]) for n in range(1, len(parts))]


class RestoreWorld:
    def __init__(self, world, test):
        self.world = world
        self.test = test
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="quelvano-restore-worlds-"))
        self.source = os.path.join(self.root, "casa", "Documentos")
        self.destination = os.path.join(self.root, "backup")
        self.copy = self.destination if world.slash else os.path.join(self.destination, "Documentos")
        self.settings = os.path.join(self.root, "copia.ini")
        self.undo = []

    def mount_exfat(self):
        image = os.path.join(self.root, "exfat.img")
        with open(image, "wb") as f:
            f.truncate(16 * 1024 * 1024)
        subprocess.run(["mkfs.exfat", "-L", "COPIA", image], check=True, capture_output=True)
        device = subprocess.run(["losetup", "-f", "--show", image], check=True, capture_output=True,
                                text=True).stdout.strip()
        self.undo.append(["losetup", "-d", device])
        subprocess.run(["mount.exfat-fuse", device, self.destination], check=True, capture_output=True)
        self.undo.append(["umount", self.destination])

    def lay_out(self):
        os.makedirs(self.source)
        os.makedirs(self.destination)
        if self.world.exfat:
            self.mount_exfat()
        for item in BASE + self.world.items:
            path = os.path.join(self.source, item)
            if item in LINKS:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                os.symlink(LINKS[item], path)
            elif item in FOLDERS:
                os.makedirs(path, exist_ok=True)
            else:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(f"cópia de {item}")
        for folder, folders, files in os.walk(self.source, topdown=False):
            for name in folders + files:
                set_time(os.path.join(folder, name), COPIED)
        set_time(self.source, COPIED)
        self.test.folder = self.root
        self.test.settings = self.settings
        self.test.write_settings([(self.source + ("/" if self.world.slash else ""), self.destination + "/")])

    def change(self, change):
        """Does the change where it applies to what stands there now; otherwise nothing."""
        path = os.path.join(self.source, change.what)
        if not os.path.isdir(os.path.dirname(path)) or os.path.islink(os.path.dirname(path)):
            return
        there = os.path.lexists(path)
        link = os.path.islink(path)
        is_file = there and not link and os.path.isfile(path)
        is_folder = there and not link and os.path.isdir(path)
        kind = change.kind
        if kind in ("newer", "older") and is_file:
            with open(path, "w", encoding="utf-8") as f:
                f.write(f"{kind} {change.what}, reescrito")
            set_time(path, COPIED + 7200 if kind == "newer" else COPIED - 7200)
        elif kind == "touch" and there and not link:
            set_time(path, COPIED + 3600)
        elif kind == "delete" and there:
            remove(path)
        elif kind == "to_file" and not is_file:
            remove(path)
            with open(path, "w", encoding="utf-8") as f:
                f.write("trabalho novo")
        elif kind == "to_folder" and not is_folder:
            remove(path)
            os.makedirs(path)
            with open(os.path.join(path, "dentro.txt"), "w", encoding="utf-8") as f:
                f.write("dentro")
        elif kind == "to_link" and not link:
            remove(path)
            # Into another folder of the source, through which nothing may be written.
            os.symlink("notas" if os.path.isdir(os.path.join(self.source, "notas")) else "carta.txt", path)
        elif kind == "retarget" and link:
            os.remove(path)
            os.symlink("outro-alvo", path)
        elif kind == "chmod" and there and not link:
            os.chmod(path, 0o700 if is_folder else 0o600)

    def quelvano(self, *words):
        return self.test.quelvano(*words, "--settings", self.settings)

    def clean_up(self):
        for command in reversed(self.undo):
            subprocess.run(command, capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)


class Check:
    """The rules, on the copy (held: the source when it was copied), the source before the restore and after."""

    def __init__(self, held, before, after):
        self.held = held
        self.before = before
        self.after = after
        self.broken = []

    def breaks(self, rule, text):
        self.broken.append(f"rule {rule}: {text}")

    def same_kind_down_to(self, key):
        """Whether key and every folder above it stand in the source as the copy holds them."""
        return all(k in self.before and k in self.held and self.before[k][0] == self.held[k][0]
                   for k in ancestors(key) + [key])

    def blocked(self, key):
        """Whether something of another kind than a folder stands in the source above key."""
        return any(a in self.before and self.before[a][0] != "folder" for a in ancestors(key))

    def restorable(self):
        return {k for k in self.held if k not in self.before and k != "." and not self.blocked(k)
                and k.split("/")[0] != MARKER}

    def replaceable(self):
        """Files the copy holds newer than the source does, that rsync's quick check sees as different."""
        found = set()
        for k, was in self.before.items():
            copy = self.held.get(k)
            if was[0] == "file" and copy and copy[0] == "file" and self.same_kind_down_to(k) and \
                    copy[5] > was[5]:
                found.add(k)
        return found

    def run(self):
        restored = self.restorable()
        replaced = self.replaceable()
        for key in restored:
            got, held = self.after.get(key), self.held[key]
            if got is None or got[0] != held[0]:
                self.breaks(4, f"{key!r} was not brought back: {got}")
            elif held[0] == "file" and (got[6], got[5], got[1]) != (held[6], held[5], held[1] & ~UMASK):
                self.breaks(4, f"{key!r} came back as {got}, not as {held}")
            elif held[0] == "link" and got != held:
                self.breaks(4, f"link {key!r} came back as {got}, not {held}")
        changed_in = {parent(k) for k in restored | replaced}
        for key, was in self.before.items():
            got = self.after.get(key)
            if key in replaced:
                expected = ("file", was[1], was[2], was[3]) + self.held[key][4:]
                if got != expected:
                    self.breaks(3, f"{key!r}, older than its copy, is {got}; expected {expected}")
            elif was[0] == "folder":
                if got is None or got[:4] != was[:4]:
                    self.breaks(5, f"folder {key!r} was {was}, now {got}")
                elif got[4] != was[4] and key not in changed_in:
                    self.breaks(5, f"the time of folder {key!r} changed, and nothing came back into it")
            elif got != was:
                self.breaks(2, f"{key!r} of the source was {was}, now {got}")
        extra = sorted(set(self.after) - set(self.before) - restored)
        if extra:
            self.breaks(5, f"appeared in the source: {extra}")
        return restored, replaced


COUNT = re.compile(r" - Restauração da Tarefa1 \(simulação\): (\d+) ite(?:m|ns) ser(?:ia|iam) restaurados?,")


def check_world(world, test):
    if currently_in_test_context():
        note(f"replay with: --world '{world.to_json()}'")
    disk = RestoreWorld(world, test)
    try:
        disk.lay_out()
        backup = disk.quelvano("--run")
        test.assertEqual(backup.returncode, 0, backup.stdout + backup.stderr)
        held = tree(disk.copy)
        for change in world.changes:
            disk.change(change)
        before, copy_before = tree(disk.source), tree(disk.destination)

        preview = disk.quelvano("--restore", "1", "--dry-run")
        problems = []
        if (tree(disk.source), tree(disk.destination)) != (before, copy_before):
            problems.append("rule 1: the dry run changed the source or the copy")
        counted = [int(m.group(1)) for m in map(COUNT.match, events(preview.stdout)) if m]

        result = disk.quelvano("--restore", "1")
        after = tree(disk.source)
        check = Check(held, before, after)
        restored, replaced = check.run()
        problems += check.broken
        if tree(disk.destination) != copy_before:
            problems.append("rule 1: the restore changed the copy")
        outcome = [line for line in events(result.stdout) if line.startswith(" - Restauração da Tarefa1 ")][-1:]
        if result.returncode != 0 or not outcome or " conferida: " not in outcome[0]:
            problems.append(f"rule 6: the restore did not check out: {result.returncode} {outcome}")
        if counted != [len(restored) + len(replaced)]:
            problems.append(f"rule 6: the preview counted {counted}; brought back {sorted(restored)}, replaced "
                            f"{sorted(replaced)}")
        if problems:
            raise AssertionError(f"{world!r}\n" + "\n".join(problems) + "\nthe preview said:\n" + preview.stdout +
                                 "\nthe restore said:\n" + result.stdout + result.stderr)
    finally:
        disk.clean_up()


class RestoreWorldsTest(CommandLineTest):
    options = None

    def setUp(self):
        # Each world lays out its own folders.
        self.folder = None

    def test_random_restores_keep_the_rules(self):
        options = self.options
        if options.world:
            check_world(World.from_json(json.loads(options.world)), self)
            return

        @settings(database=None, deadline=None, max_examples=options.count, print_blob=True,
                  suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
        @seed(options.seed)
        @given(world=worlds(drives=exfat_refusal() is None))
        def keep_the_rules(world):
            check_world(world, self)

        keep_the_rules()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--seed", type=int, default=20261218, help="Hypothesis's seed")
    # About forty-five seconds on two cores.
    parser.add_argument("--count", type=int, default=120, help="how many random worlds")
    parser.add_argument("--world", help="replays one world, given as the JSON that a failure prints")
    options = parser.parse_args()
    run_command_line.program = os.path.abspath(options.program)
    RestoreWorldsTest.options = options
    os.umask(UMASK)
    if exfat_refusal():
        print(f"worlds without exFAT copies: {exfat_refusal()}", flush=True)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(RestoreWorldsTest)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
