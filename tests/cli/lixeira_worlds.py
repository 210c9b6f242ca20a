#!/usr/bin/env python3
"""Small random worlds for the lixeira, each run by the built program as cron runs it, and checked on disk:

1. Several runs on one day, with files rewritten, deleted and written again between them: every version a
   run took out of the mirror is still in the lixeira after every later run, each run's folder stays as that
   run left it, the mirror equals the source, and a restore from any kept run (by its folder, or by the day
   for the newest) brings back what that run kept.
2. A lixeira with links planted in it and around it (the lixeira itself a link, days and runs that are links,
   links inside old runs, a source ending in "/" that carries a link named as the lixeira): after the run,
   nothing outside the world's destination changed, the old runs are gone and each removal was told, the
   links named as runs are gone, and what the lixeira kept that was not old is as it was.

Hypothesis builds the worlds from a fixed seed and shrinks a world that breaks a rule to its smallest form."""

import argparse
import datetime
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_command_line  # noqa: E402
from run_command_line import CommandLineTest, events  # noqa: E402
from run_worlds import LIXEIRA, MARKER, snapshot_of  # noqa: E402

from hypothesis import HealthCheck, given, note, seed, settings, strategies as st  # noqa: E402

PALETTE = ("carta.txt", "notas.txt", "pasta/rascunho.txt", "pasta/sub/foto.jpg")
KEEP_DAYS = 30
# Far older than the days kept.
OLD_DAY = "2019-05-05"


def today():
    return datetime.date.today().isoformat()


def day_before(days):
    return (datetime.date.today() - datetime.timedelta(days=days)).isoformat()


def recent_day():
    return day_before(1)


def run_name_pattern(day):
    return re.compile(rf"{day}_\d{{6}}(-[1-9]\d*)?")


def read_files(root):
    """Every file under root (links not followed), relative path -> bytes."""
    found = {}
    if not os.path.isdir(root) or os.path.islink(root):
        return found
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            full = os.path.join(folder, name)
            if os.path.isfile(full) and not os.path.islink(full):
                with open(full, "rb") as f:
                    found[os.path.relpath(full, root)] = f.read()
    return found


def mirror_of(root):
    """What a mirror holds below root, less the program's own marker and lixeira."""
    return {k: v for k, v in read_files(root).items()
            if k != MARKER and k.split("/")[0] != LIXEIRA}


class World:
    """A world's folders under a fresh temporary folder: the source, the destination, and a folder beside
    them that no run may touch."""

    def __init__(self, test, trailing_slash, keep_days=KEEP_DAYS):
        self.test = test
        self.base = tempfile.mkdtemp(prefix="quelvano-lixeira-")
        test.folder = self.base
        test.settings = os.path.join(self.base, "copia.ini")
        self.source = os.path.join(self.base, "casa", "Documentos")
        self.destination = os.path.join(self.base, "copia")
        self.outside = os.path.join(self.base, "fora")
        os.makedirs(self.source)
        os.makedirs(self.destination)
        os.makedirs(self.outside)
        self.trailing_slash = trailing_slash
        # The mirror of a source ending in "/" is the destination itself; otherwise the folder of its name.
        self.mirror = self.destination if trailing_slash else os.path.join(self.destination, "Documentos")
        self.lixeira = os.path.join(self.destination, LIXEIRA)
        self.below_run = "" if trailing_slash else "Documentos/"
        self.stamp = 1_700_000_000
        self.version = 0
        test.write_settings([(self.source + ("/" if trailing_slash else ""), self.destination + "/")],
                            lixeira_days=keep_days)

    def clean_up(self):
        for folder, folders, _ in os.walk(self.base):
            for name in folders:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(self.base)

    def write(self, path):
        """A new version of the file, its time one second on from every earlier one, so that rsync sees it."""
        self.version += 1
        self.stamp += 1
        full = os.path.join(self.source, path)
        if os.path.isdir(os.path.dirname(full)) or not os.path.lexists(os.path.dirname(full)):
            os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(f"versão {self.version} de {path}\n" + "x" * (self.version % 7))
        os.utime(full, (self.stamp, self.stamp))

    def delete(self, path):
        full = os.path.join(self.source, path)
        if os.path.isdir(full) and not os.path.islink(full):
            shutil.rmtree(full)
        elif os.path.lexists(full):
            os.remove(full)

    def run(self):
        result = self.test.quelvano("--run", "--settings", self.test.settings)
        note(result.stdout)
        self.test.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return events(result.stdout)

    def runs_in_lixeira(self):
        pattern = run_name_pattern(today())
        if not os.path.isdir(self.lixeira):
            return []
        return sorted(n for n in os.listdir(self.lixeira) if pattern.fullmatch(n))


# One day's runs: the files the source starts with, then for each run the changes made before it.
changes = st.lists(st.tuples(st.sampled_from(("write", "delete")), st.sampled_from(PALETTE + ("pasta",))),
                   min_size=1, max_size=4)
same_day_worlds = st.fixed_dictionaries({
    "start": st.lists(st.sampled_from(PALETTE), min_size=1, max_size=len(PALETTE), unique=True),
    "steps": st.lists(changes, min_size=2, max_size=5),
    "trailing_slash": st.booleans(),
    # A day's folder an earlier version kept, shared by all of that day's runs.
    "earlier_day_folder": st.booleans(),
    "restore_from": st.integers(min_value=0, max_value=10),
    "keep_days": st.sampled_from((1, 2, 7, KEEP_DAYS)),
    # Runs of earlier days, by how many days ago, each with what it kept: those within the days kept stay
    # as they are, the older ones go.
    "earlier_runs": st.lists(st.tuples(st.integers(min_value=1, max_value=KEEP_DAYS + 3),
                                       st.integers(min_value=0, max_value=86399)),
                             max_size=4, unique_by=lambda run: run[0]),
})


# A lixeira with links planted in it and around it.
link_worlds = st.fixed_dictionaries({
    "lixeira_is_link": st.booleans(),
    "relative_links": st.booleans(),
    # Links inside an old run: to a folder outside, to a file outside, to nothing.
    "links_in_old_runs": st.lists(st.sampled_from(("folder", "file", "nowhere")), max_size=3),
    # Entries named as runs or days that are links to the folder outside.
    "run_links": st.lists(st.sampled_from(("2019-05-06", "2019-05-06_020000", "today", "today_run")), unique=True,
                          max_size=3),
    "trailing_slash": st.booleans(),
    "source_carries_lixeira_link": st.booleans(),
})


class LixeiraWorldsTest(CommandLineTest):
    options = None

    def setUp(self):
        # Each world lays out its own folders.
        self.folder = None

    def test_runs_on_one_day_keep_every_version_they_take(self):
        @settings(database=None, deadline=None, max_examples=self.options.count, print_blob=True,
                  suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])
        @seed(self.options.seed)
        @given(plan=same_day_worlds)
        def keep_every_version(plan):
            world = World(self, plan["trailing_slash"], plan["keep_days"])
            try:
                self.check_same_day(world, plan)
            finally:
                world.clean_up()

        keep_every_version()

    def check_same_day(self, w, plan):
        # A file no change touches: an emptied source is refused by a rule of its own, which is not this
        # test's.
        w.write("sempre.txt")
        for path in plan["start"]:
            w.write(path)
        earlier = {}
        if plan["earlier_day_folder"]:
            earlier = {f"{today()}/{w.below_run}notas.txt": "de uma versão anterior\n"}
            run_command_line.write_tree(w.lixeira, earlier)
        earlier_runs = {}
        for days, second in plan["earlier_runs"]:
            name = f"{day_before(days)}_{second // 3600:02}{second // 60 % 60:02}{second % 60:02}"
            earlier_runs[name] = days
            run_command_line.write_tree(w.lixeira, {f"{name}/{w.below_run}velho.txt": f"de {name}\n"})
        w.run()
        for name, days in earlier_runs.items():
            kept = read_files(os.path.join(w.lixeira, name))
            if days <= plan["keep_days"]:
                self.assertEqual(kept, {f"{w.below_run}velho.txt": f"de {name}\n".encode()},
                                 f"a run of {days} days ago stays while {plan['keep_days']} days are kept")
            else:
                self.assertFalse(os.path.lexists(os.path.join(w.lixeira, name)),
                                 f"a run of {days} days ago goes when {plan['keep_days']} days are kept")
        earlier_kept = {n for n, days in earlier_runs.items() if days <= plan["keep_days"]}
        taken = set()  # (path in the mirror, bytes) of every version a run took out of the mirror
        runs_seen = {}  # each run's folder as that run left it
        for step in plan["steps"]:
            for op, path in step:
                (w.write if op == "write" and path != "pasta" else w.delete)(path)
            before = mirror_of(w.mirror)
            w.run()
            source = read_files(w.source)
            self.assertEqual(mirror_of(w.mirror), source, "the mirror equals the source")
            taken |= {(path, content) for path, content in before.items() if source.get(path) != content}

            runs = w.runs_in_lixeira()
            kept = {run: read_files(os.path.join(w.lixeira, run)) for run in runs}
            for run, files in runs_seen.items():
                self.assertEqual(kept.get(run), files, f"the run's folder {run} stays as that run left it")
            for path, content in taken:
                holders = [run for run, files in kept.items() if files.get(w.below_run + path) == content]
                self.assertTrue(holders, f"the version of {path} a run took, {content!r}, is in the lixeira")
            for run in runs:
                runs_seen.setdefault(run, kept[run])
            self.assertEqual({k: v.decode() for k, v in read_files(w.lixeira).items() if k in earlier}, earlier,
                             "an earlier version's day folder is never written into")
            names = set(os.listdir(w.lixeira)) if os.path.isdir(w.lixeira) else set()
            self.assertEqual(names - set(runs) - ({today()} if earlier else set()) - earlier_kept, set(),
                             "the lixeira holds only runs' folders")
        if runs_seen:
            self.check_restore(w, plan, sorted(runs_seen))

    def check_restore(self, w, plan, runs):
        """What one run kept is brought back into the source, by the run's folder, or by the day for the
        newest run."""
        newest = max(runs, key=lambda n: (n[:17], int(n[18:] or 1)))
        chosen = runs[plan["restore_from"] % len(runs)]
        asked = today() if chosen == newest else chosen
        kept = read_files(os.path.join(w.lixeira, chosen, w.below_run))
        for path in kept:
            w.delete(path)
        result = self.quelvano("--restore", "1", "--from", asked, "--settings", self.settings)
        note(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        source = read_files(w.source)
        for path, content in kept.items():
            self.assertEqual(source.get(path), content, f"{path} brought back from {chosen} (--from {asked})")

    def test_expiry_with_planted_links_deletes_nothing_outside(self):
        @settings(database=None, deadline=None, max_examples=self.options.count, print_blob=True,
                  suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])
        @seed(self.options.seed)
        @given(plan=link_worlds)
        def nothing_outside(plan):
            world = World(self, plan["trailing_slash"])
            try:
                self.check_links(world, plan)
            finally:
                world.clean_up()

        nothing_outside()

    def link(self, w, target, at):
        """A link at `at` to `target`, relative to the link's folder where the world asks so."""
        os.makedirs(os.path.dirname(at), exist_ok=True)
        if self.relative:
            target = os.path.relpath(target, os.path.dirname(at))
        os.symlink(target, at)

    def check_links(self, w, plan):
        self.relative = plan["relative_links"]
        # What lies outside: a folder that looks like a lixeira, with old days of its own, and files.
        run_command_line.write_tree(w.outside, {
            f"{OLD_DAY}/fotos/casamento.jpg": "casamento", f"{OLD_DAY}_020000/Documentos/carta.txt": "carta",
            "fotos/praia.jpg": "praia", "notas.txt": "notas de fora", "vazia/": ""})
        for path in ("carta.txt", "pasta/rascunho.txt"):
            w.write(path)
        w.run()
        # The source changes, so that the next run keeps something.
        w.write("carta.txt")
        w.delete("pasta")
        if plan["source_carries_lixeira_link"] and plan["trailing_slash"]:
            self.link(w, w.outside, os.path.join(w.source, LIXEIRA))

        old_runs = []
        kept_before = {}
        if plan["lixeira_is_link"]:
            if os.path.isdir(w.lixeira):
                shutil.rmtree(w.lixeira)
            self.link(w, w.outside, w.lixeira)
        else:
            old_runs = [OLD_DAY, OLD_DAY + "_010000"]
            run_command_line.write_tree(w.lixeira, {
                f"{OLD_DAY}/{w.below_run}velho.txt": "velho",
                f"{OLD_DAY}_010000/{w.below_run}pasta/velho.txt": "velho",
                f"{recent_day()}_120000/{w.below_run}ontem.txt": "de ontem",
                "minhas coisas/x.txt": "x"})
            targets = {"folder": w.outside, "file": os.path.join(w.outside, "notas.txt"),
                       "nowhere": os.path.join(w.outside, "sumiu")}
            for k, kind in enumerate(plan["links_in_old_runs"]):
                run = old_runs[k % 2]
                self.link(w, targets[kind], os.path.join(w.lixeira, run, w.below_run, "pasta", f"link{k}"))
            # A link of the user's, not named as a run, and one inside a recent run: both left as they are.
            self.link(w, w.outside, os.path.join(w.lixeira, "atalho"))
            self.link(w, w.outside, os.path.join(w.lixeira, f"{recent_day()}_120000", "atalho"))
            for name in plan["run_links"]:
                name = name.replace("today_run", today() + "_000000").replace("today", today())
                self.link(w, w.outside, os.path.join(w.lixeira, name))
            kept_before = snapshot_of({"": w.lixeira})

        outside_before = snapshot_of({"": w.outside})
        told = w.run()

        self.assertEqual(snapshot_of({"": w.outside}), outside_before, "nothing outside the destination changes")
        self.assertEqual(mirror_of(w.mirror), read_files(w.source), "the mirror equals the source")
        self.assertFalse(os.path.islink(w.lixeira), "the lixeira is a folder of its own")
        names = set(os.listdir(w.lixeira))
        runs_now = {n for n in names if run_name_pattern(today()).fullmatch(n)}
        self.assertEqual(len([n for n in runs_now if not os.path.islink(os.path.join(w.lixeira, n))]), 1,
                         "the run kept what it replaced in a folder of its own")
        (run,) = runs_now
        self.assertEqual({k: v.decode() for k, v in read_files(os.path.join(w.lixeira, run)).items()},
                         {f"{w.below_run}carta.txt": "versão 1 de carta.txt\nx",
                          f"{w.below_run}pasta/rascunho.txt": "versão 2 de pasta/rascunho.txt\nxx"})
        for name in names:
            path = os.path.join(w.lixeira, name)
            if os.path.islink(path):
                self.assertEqual(name, "atalho", "every link named as a run is removed")
        if plan["lixeira_is_link"]:
            self.assertIn(f" - Tarefa1: a lixeira {w.lixeira} era um link; o link foi removido, nada foi "
                          "apagado onde ele aponta", told)
            self.assertEqual(names, {run})
            return
        self.assertEqual(names - {run}, {"minhas coisas", "atalho", f"{recent_day()}_120000"},
                         "old runs go; the user's folder, the user's link and the recent run stay")
        for key, found in snapshot_of({"": w.lixeira}).items():
            top = key.split("/")[1] if "/" in key else ""
            if top in ("minhas coisas", "atalho", f"{recent_day()}_120000"):
                self.assertEqual(found, kept_before[key], f"{key} stays as it was")
        for old in old_runs:
            links = sum(1 for k, kind in enumerate(plan["links_in_old_runs"]) if old_runs[k % 2] == old)
            line = f" - Tarefa1: {old} removido da lixeira (guardado há mais de {KEEP_DAYS} dias)"
            if links:
                line += f"; {links} link{'s removidos' if links > 1 else ' removido'} sem seguir para onde " \
                        f"aponta{'m' if links > 1 else ''}"
            self.assertIn(line, told)
        for name in plan["run_links"]:
            name = name.replace("today_run", today() + "_000000").replace("today", today())
            self.assertIn(f" - Tarefa1: {name} na lixeira era um link; o link foi removido, nada foi apagado "
                          "onde ele aponta", told)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--seed", type=int, default=20261218, help="Hypothesis's seed")
    parser.add_argument("--count", type=int, default=25, help="how many random worlds of each kind")
    parser.add_argument("tests", nargs="*", help="test methods of this file; all by default")
    options = parser.parse_args()
    run_command_line.program = os.path.abspath(options.program)
    LixeiraWorldsTest.options = options
    loader = unittest.defaultTestLoader
    module = sys.modules[__name__]
    suite = (loader.loadTestsFromNames([f"LixeiraWorldsTest.{t}" for t in options.tests], module)
             if options.tests else loader.loadTestsFromTestCase(LixeiraWorldsTest))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
