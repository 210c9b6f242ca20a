#!/usr/bin/env python3
"""The built program on a private X display with a real terminal, the real rsync and real folders,
driven from outside as a user would. Exits 77 (skipped) only when Xvfb or the terminal cannot run."""

import argparse
import contextlib
import importlib.util
import locale
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

from quelvano_tests import run_tests  # noqa: E402
from quelvano_trees import DRIVE_MARKER, read_tree, write_tree  # noqa: E402,F401
from quelvano_trees import read_backup as backup_less_marker  # noqa: E402
from desktop import SKIP, PrivateDesktop, Unavailable, check_terminal, end_group, wait_until  # noqa: E402

TERMINAL = "/usr/bin/stterm"
RSYNC = "/usr/bin/rsync"
# The program's regional settings, and so its short date, come from this locale.
LOCALE = "C.UTF-8"
CAPTION = "Quelvano - v1.0.0.5"
PATTERNS = ["*.tmp", "~*", "Temporary Internet Files/*", "O'Brien *"]

program = None
desktop = None


def read_backup(root, where=""):
    """read_tree() of a destination a job checked out in, less its drive marker, which must be there."""
    return backup_less_marker(root, where, reader=read_tree)


def short_date():
    locale.setlocale(locale.LC_TIME, LOCALE)
    return time.strftime(locale.nl_langinfo(locale.D_FMT))


def settings_text(lastrun, terminal, jobs, jobscount, patterns):
    """A settings file as the program writes it on Linux: LF line ends, sections MAIN, JOBS, RSYNC."""
    lines = ["[MAIN]", "lastrun=" + lastrun, "rsyncpath=" + RSYNC, "minttypath=" + terminal,
             "[JOBS]", "jobscount=%d" % jobscount]
    for k in range(1, 21):
        source, destination = jobs[k - 1] if k <= len(jobs) else ("", "")
        lines += ["jobsrc%d=%s" % (k, source), "jobdest%d=%s" % (k, destination)]
    lines += ["[RSYNC]", "excludeexpcount=%d" % len(patterns)]
    lines += ["excludeexp%d=%s" % (i, p) for i, p in enumerate(patterns)]
    return "".join(line + "\n" for line in lines).encode("utf-8")


class Prefix(str):
    """An expected log line of which only the start is fixed."""


class ProgramTest(unittest.TestCase):
    """One start of a copy of the program, in a folder of its own with its settings file beside it."""

    maxDiff = None

    def setUp(self):
        self.root = os.path.join(desktop.root, "-".join(self.id().split(".")[-2:]))
        self.app_dir = os.path.join(self.root, "programa")
        os.makedirs(self.app_dir)
        self.program = os.path.join(self.app_dir, "quelvano")
        shutil.copy2(program, self.program)
        self.settings = os.path.join(self.app_dir, "quelvano.ini")
        self.window = None
        self.stderr_path = os.path.join(self.root, "stderr.txt")

    def tearDown(self):
        if self.window:
            self.window.close_connection()
        if self.window and self.window.process.poll() is None:
            end_group(self.window.process)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start_program(self, settings):
        with open(self.settings, "wb") as f:
            f.write(settings)
        # Imported only now: the accessibility client finds its bus through the desktop's environment.
        from window import Window
        with open(self.stderr_path, "wb") as stderr:
            process = desktop.start([self.program], stdin=subprocess.DEVNULL, stdout=stderr, stderr=stderr,
                                    env=desktop.environment(LC_ALL=LOCALE, LANG=LOCALE,
                                                            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        with self.program_output_on_failure():
            self.window = Window(process)
            self.window.find("frame", CAPTION)
        return self.window

    @contextlib.contextmanager
    def program_output_on_failure(self):
        try:
            yield
        except AssertionError as error:
            raise AssertionError(f"{error}\nthe program's output:\n{self.program_output()}") from None

    def program_output(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()[-2000:]

    def run_jobs(self):
        """Presses "Sincronizar Agora" and returns the log's lines once the run has ended."""
        w = self.window
        w.press(w.find("page tab", "Sincronismo"))
        log = w.find("text", "Registro de Atividades")
        w.press(w.find("push button", "Sincronizar Agora"))
        with self.program_output_on_failure():
            wait_until(lambda: "processo finalizado" in w.text(log), 60,
                       lambda: "the log to read 'processo finalizado'; it reads:\n" + w.text(log))
        return w.text(log).split("\n")

    def assert_log(self, lines, expected_tails, dates):
        """Each line is a timestamp on one of the dates, then its expected text (or a Prefix of it); empty
        lines stay empty."""
        stamp = "(?:%s)(?: \\d{2}:\\d{2}:\\d{2})?" % "|".join(re.escape(d) for d in dates)
        self.assertEqual(len(lines), len(expected_tails), "log lines: %r" % lines)
        for line, tail in zip(lines, expected_tails):
            if tail == "":
                self.assertEqual(line, "", "log lines: %r" % lines)
            else:
                ending = ".+" if isinstance(tail, Prefix) else ""
                self.assertRegex(line, "^" + stamp + re.escape(tail) + ending + "$", "log lines: %r" % lines)

    def close_and_read_settings(self):
        before = short_date()
        self.window.request_close()
        with self.program_output_on_failure():
            code = self.window.wait_for_exit()
        after = short_date()
        self.assertEqual(code, 0, "the program's exit code; its output:\n" + self.program_output())
        with open(self.settings, "rb") as f:
            return f.read(), {before, after}


class SyncRunTest(ProgramTest):
    def test_jobs_run_through_the_terminal_and_the_settings_are_saved(self):
        family = self.path("origem", "Fotos da Família")
        skipped = self.path("origem", "não rodar")
        odd = self.path("origem", "-it's a \\ pasta")
        destination = self.path("destino d'Ana") + "/"
        untouched = self.path("destino pulado") + "/"
        write_tree(family, {
            "relatório final.txt": "novo relatório",
            "it's.txt": "quote",
            "back\\slash.txt": "backslash",
            "-leading dash.txt": "dash",
            "notes O'Brien.txt": "kept",
            "sub dir/nested file.txt": "nested",
            "cache.tmp": "excluded",
            "sub dir/deep.tmp": "excluded",
            "~lock.txt": "excluded",
            "sub dir/~$temp.doc": "excluded",
            "Temporary Internet Files/page.html": "excluded",
            "sub dir/Temporary Internet Files/x.gif": "excluded",
            "O'Brien notes.txt": "excluded",
        })
        write_tree(skipped, {"a.txt": "never copied"})
        write_tree(odd, {"--help": "not an option", "dados [1].bin": "data"})
        # An earlier copy: what left the source goes, what changed is replaced, the rest of the folder stays.
        write_tree(destination, {
            "Fotos da Família/velho.txt": "deleted in the source",
            "Fotos da Família/sub dir/antigo/x.txt": "deleted in the source",
            "Fotos da Família/relatório final.txt": "old",
            "outra coisa.txt": "not ours",
        })
        os.makedirs(untouched)
        jobs = [(family, destination), (skipped, untouched), (odd, destination)]
        w = self.start_program(settings_text("01/01/00", TERMINAL, jobs, 3, PATTERNS))

        w.press(w.find("page tab", "Trabalhos"))
        for label in ("Tarefa1", "Tarefa2", "Tarefa3"):
            w.find("table cell", label)
        w.click(w.find("table cell", skipped))
        w.choose_from_menu(w.open_popup_menu(w.find("table cell", skipped)), "Remover Trabalho")
        grid = w.find("table", "Trabalhos Existentes").queryTable()
        wait_until(lambda: all(grid.getAccessibleAt(2, c).name == "" for c in range(3)), 5,
                   "row 2 of the job table to be emptied by 'Remover Trabalho'")
        self.assertEqual([grid.getAccessibleAt(3, c).name for c in range(3)], ["Tarefa3", odd, destination])

        dates = {short_date()}
        lines = self.run_jobs()
        dates.add(short_date())
        self.assert_log(lines, [" - Iniando processo de sincronismo", "",
                                " - Tarefa1 iniciada", " - Tarefa1 finalizada", Prefix(" - Tarefa1 conferida: "),
                                " - Tarefa3 iniciada", " - Tarefa3 finalizada", Prefix(" - Tarefa3 conferida: "),
                                " - processo finalizado", " - 2 de 2 tarefas conferidas", ""], dates)

        self.assertEqual(read_backup(destination), {
            "outra coisa.txt": "not ours",
            "Fotos da Família/": None,
            "Fotos da Família/relatório final.txt": "novo relatório",
            "Fotos da Família/it's.txt": "quote",
            "Fotos da Família/back\\slash.txt": "backslash",
            "Fotos da Família/-leading dash.txt": "dash",
            "Fotos da Família/notes O'Brien.txt": "kept",
            "Fotos da Família/sub dir/": None,
            "Fotos da Família/sub dir/nested file.txt": "nested",
            "Fotos da Família/sub dir/Temporary Internet Files/": None,
            "Fotos da Família/Temporary Internet Files/": None,
            "-it's a \\ pasta/": None,
            "-it's a \\ pasta/--help": "not an option",
            "-it's a \\ pasta/dados [1].bin": "data",
        })
        self.assertEqual(read_tree(untouched), {}, "the removed job's destination")

        saved, dates = self.close_and_read_settings()
        self.assertIn(saved, [settings_text(d, TERMINAL, [jobs[0], jobs[2]], 3, PATTERNS) for d in dates])


class StartFailureTest(ProgramTest):
    def test_every_job_logs_its_failed_start_and_the_run_ends(self):
        missing_terminal = self.path("sem terminal", "stterm")
        destination = self.path("destino") + "/"
        jobs = [(self.path("origem", "um"), destination), (self.path("origem", "dois"), destination)]
        for source, _ in jobs:
            write_tree(source, {"a.txt": "never copied"})
        os.makedirs(destination)
        self.start_program(settings_text("01/01/00", missing_terminal, jobs, 2, PATTERNS))

        dates = {short_date()}
        lines = self.run_jobs()
        dates.add(short_date())
        self.assert_log(lines, [" - Iniando processo de sincronismo", "",
                                " - Tarefa1 iniciada", " - Erro na tarefa1",
                                f" - Tarefa1 não iniciada: terminal não encontrado ({missing_terminal})",
                                " - Tarefa2 iniciada", " - Erro na tarefa2",
                                f" - Tarefa2 não iniciada: terminal não encontrado ({missing_terminal})",
                                " - processo finalizado", " - 0 de 2 tarefas conferidas", ""], dates)
        # Nothing was copied; the folder was tied to its drive before rsync was to write.
        self.assertEqual(list(read_tree(destination)), [DRIVE_MARKER])

        saved, dates = self.close_and_read_settings()
        self.assertIn(saved, [settings_text(d, missing_terminal, jobs, 2, PATTERNS) for d in dates])


def main(module=None):
    """Runs the named test classes or methods of module (this file by default) on a private desktop."""
    global program, desktop
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("tests", nargs="*", help="test classes or methods of this file; all by default")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        print(f"FAIL: {program} is not a built program", file=sys.stderr)
        return 1

    try:
        desktop = PrivateDesktop().__enter__()
    except Unavailable as reason:
        print(f"SKIP: Xvfb cannot run here: {reason}")
        return SKIP
    try:
        try:
            check_terminal(desktop, TERMINAL)
        except Unavailable as reason:
            print(f"SKIP: the terminal cannot run here: {reason}")
            return SKIP
        desktop.enter()
        missing = [m for m in ("pyatspi", "Xlib") if importlib.util.find_spec(m) is None]
        if missing:
            print(f"FAIL: no module {', '.join(missing)} in {sys.executable}: "
                  "install python3-pyatspi and python3-xlib (scripts/install-deps)")
            return 1
        return run_tests(module or sys.modules[__name__], args.tests)
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
