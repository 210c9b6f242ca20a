#!/usr/bin/env python3
"""Two jobs run through each real terminal, clicked with the pointer: the window title each job's terminal
shows, rsync's words arriving whole (the awkward names copied into the destination), and the second job
never starting before the first has ended, also with a window of the same terminal open already.

  run_terminals.py --program QUELVANO [--terminals stterm,xterm,...] [TerminalTest...]

Exits 77 (skipped) only when Xvfb or stterm cannot run."""

import argparse
import os
import shutil
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import end_group, wait_until  # noqa: E402
from run_e2e import PATTERNS, ProgramTest, read_backup, settings_text, write_tree  # noqa: E402

TITLE = "Sincronismo Iniciado - Aguarde (Tarefa%d)"
# How long each job's rsync waits before copying, so that its terminal's title can be read meanwhile.
HOLD_SECONDS = 1.5

# Each terminal, and the words that open a window of its own running a long sleep: the window already open
# when the jobs start, which some terminals would hand the jobs to.
TERMINALS = {
    "stterm": ["-e", "sleep", "120"],
    "xterm": ["-e", "sleep", "120"],
    "lxterminal": ["-e", "sleep 120"],
    "xfce4-terminal": ["-x", "sleep", "120"],
    "kitty": ["sleep", "120"],
    "gnome-terminal": ["--", "sleep", "120"],
    "konsole": ["-e", "sleep", "120"],
    "mate-terminal": ["-x", "sleep", "120"],
    "terminator": ["-x", "sleep", "120"],
    "urxvt": ["-e", "sleep", "120"],
    "tilix": ["-e", "sleep 120"],
    "qterminal": ["-e", "sleep", "120"],
}
# These cannot title their window: tilix's title names its pane, qterminal has no title option.
UNTITLED = {"tilix", "qterminal"}

terminals = []


def recording_rsync(path, record):
    """rsync as the terminal runs it, noting when each copy begins and ends; the program's own dry-run
    checks pass straight through."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"""#!/bin/sh
case " $* " in *" -n "*) exec /usr/bin/rsync "$@" ;; esac
echo begin >> '{record}'
sleep {HOLD_SECONDS}
/usr/bin/rsync "$@"
status=$?
echo end >> '{record}'
exit $status
""")
    os.chmod(path, 0o755)


def shown_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    return set(found.stdout.split())


def window_titled(title):
    found = subprocess.run(["xdotool", "search", "--name", "^" + title.replace("(", "\\(").replace(")", "\\)") + "$"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return found.stdout.split()


class TerminalTest(ProgramTest):
    terminal = None

    def test_two_jobs_run_in_turn_with_their_titles_and_exact_words(self):
        program = shutil.which(self.terminal)
        self.assertIsNotNone(program, f"{self.terminal} is not installed (scripts/install-deps)")
        record = self.path("copias.txt")
        rsync = self.path("rsync")
        recording_rsync(rsync, record)
        sources = [self.path("origem", "Fotos da Família"), self.path("origem", "-it's a \\ pasta")]
        write_tree(sources[0], {"relatório final.txt": "novo", "it's.txt": "quote", "back\\slash.txt": "b",
                                "sub dir/nested file.txt": "nested", "cache.tmp": "excluded"})
        write_tree(sources[1], {"--help": "not an option", "dados [1].bin": "data"})
        destination = self.path("destino d'Ana") + "/"
        os.makedirs(destination)
        settings = settings_text("01/01/00", program, [(s, destination) for s in sources], 2, PATTERNS)
        settings = settings.replace(b"rsyncpath=/usr/bin/rsync", b"rsyncpath=" + rsync.encode())

        before = shown_windows()
        already_open = run_e2e.desktop.start([program] + TERMINALS[self.terminal], stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL)
        try:
            # On screen before the program, so that the program's window lies on top of it.
            wait_until(lambda: shown_windows() - before, 15, f"a window of {self.terminal} open already")
            w = self.start_program(settings)
            w.click(w.find("push button", "Sincronizar Agora"))
            for row in (1, 2):
                with self.program_output_on_failure():
                    wait_until(lambda: self.copies(record).count("begin") == row, 20,
                               lambda: f"job {row}'s rsync to begin; the copies so far: {self.copies(record)}; "
                               f"the log reads:\n{w.text(w.find('text', 'Registro de Atividades'))}")
                    self.assertEqual(self.copies(record), ["begin", "end"] * (row - 1) + ["begin"],
                                     "a job began before the one before it ended")
                    if self.terminal not in UNTITLED:
                        wait_until(lambda: window_titled(TITLE % row), HOLD_SECONDS,
                                   f"a window titled {TITLE % row!r} while job {row} runs")
            log = w.find("text", "Registro de Atividades")
            wait_until(lambda: "tarefas conferidas" in w.text(log), 30,
                       lambda: "the run to end; the log reads:\n" + w.text(log))
        finally:
            end_group(already_open)

        self.assertEqual(self.copies(record), ["begin", "end", "begin", "end"])
        self.assertIn(" - 2 de 2 tarefas conferidas", w.text(log))
        self.assertEqual(read_backup(destination), {
            "Fotos da Família/": None,
            "Fotos da Família/relatório final.txt": "novo",
            "Fotos da Família/it's.txt": "quote",
            "Fotos da Família/back\\slash.txt": "b",
            "Fotos da Família/sub dir/": None,
            "Fotos da Família/sub dir/nested file.txt": "nested",
            "-it's a \\ pasta/": None,
            "-it's a \\ pasta/--help": "not an option",
            "-it's a \\ pasta/dados [1].bin": "data",
        })

    def test_no_terminal_changes_a_word(self):
        """Folder names and a pattern that a shell, or a terminal expanding names, would change: the job
        through the terminal and its check get the very same bytes, and the copies land where the row says."""
        program = shutil.which(self.terminal)
        self.assertIsNotNone(program, f"{self.terminal} is not installed (scripts/install-deps)")
        record = self.path("palavras")
        rsync = self.path("rsync")
        with open(rsync, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\n{{ printf 'CHAMADA\\0'; printf '%s\\0' \"$@\"; }} >> '{record}'\n"
                    "exec /usr/bin/rsync \"$@\"\n")
        os.chmod(rsync, 0o755)
        root = self.path().encode()
        names = [b"$HOME/${PWD}x/$USER/x", b"$(touch x);a|b&&c>d/`touch y`", b"~root/!!x/--rsh=x",
                 b"-e x/it's \"q\"/-lead", b"Rela\xe7\xe3o"]
        sources = [root + b"/origem/" + name for name in names]
        for source in sources:
            os.makedirs(source)
            for file_name in (b"a.txt", b"$HOME-excluido"):
                with open(source + b"/" + file_name, "wb") as f:
                    f.write(b"dados")
        destination = root + b"/bk/$USER/"
        neighbour = root + b"/bk/" + os.environ.get("USER", "root").encode()
        os.makedirs(destination)
        os.makedirs(neighbour)
        with open(neighbour + b"/outro-backup.txt", "wb") as f:
            f.write(b"fica")
        pattern = b"$HOME-excluido"
        settings = settings_text("01/01/00", program, [("S%d" % i, "DESTINO") for i in range(len(sources))],
                                 len(sources), ["PADRAO"])
        for i, source in enumerate(sources):
            settings = settings.replace(b"=S%d\n" % i, b"=" + source + b"\n")
        settings = (settings.replace(b"=DESTINO\n", b"=" + destination + b"\n").replace(b"=PADRAO\n", b"=" + pattern + b"\n")
                    .replace(b"rsyncpath=/usr/bin/rsync", b"rsyncpath=" + rsync.encode()))

        w = self.start_program(settings)
        w.click(w.find("push button", "Sincronizar Agora"))
        log = w.find("text", "Registro de Atividades")
        with self.program_output_on_failure():
            wait_until(lambda: "tarefas conferidas" in w.text(log), 90,
                       lambda: "the run to end; the log reads:\n" + w.text(log))
        self.assertIn(" - %d de %d tarefas conferidas" % (len(sources), len(sources)), w.text(log))

        with open(record, "rb") as f:
            calls = [c.split(b"\0")[:-1] for c in f.read().split(b"CHAMADA\0")[1:]]
        # Each job: the look before it, then the copy in the terminal, which ends with rsync's own log.
        expected = []
        for source in sources:
            expected.append([b"--delete-before", b"-a", b"-n", b"-ii", b"--exclude", pattern, source, destination])
            expected.append([b"--delete-before", b"-av", b"--exclude", pattern, source, destination])
        for copy in calls[1::2]:
            log = copy[-3][len(b"--log-file="):]
            self.assertEqual(copy[-3:], [b"--log-file=" + log, b"-M--log-file=" + log,
                                         b"-M--log-file-format=%i %l %n%L"])
            del copy[-3:]
        self.assertEqual(calls, expected)
        copied = sorted(os.path.relpath(os.path.join(d, n), destination)
                        for d, folders, files in os.walk(destination) for n in folders + files)
        # Besides the copies, the marker that ties the destination to its drive.
        self.assertEqual(copied, sorted([b".quelvano-disco"] + [n for name in names for n in (
            os.path.basename(name), os.path.basename(name) + b"/a.txt")]))
        self.assertEqual(os.listdir(neighbour), [b"outro-backup.txt"])
        for made_by_a_shell in (b"x", b"y"):
            self.assertFalse(os.path.exists(root + b"/" + made_by_a_shell))

    @staticmethod
    def copies(record):
        if not os.path.exists(record):
            return []
        with open(record, encoding="utf-8") as f:
            return f.read().split()


def terminal_tests(names):
    """One test class for each terminal, named after it: TerminalTest_xfce4_terminal."""
    module = sys.modules[__name__]
    for name in names:
        cls = type("TerminalTest_" + name.replace("-", "_"), (TerminalTest,), {"terminal": name})
        setattr(module, cls.__name__, cls)
    return module


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--terminals", default=",".join(TERMINALS))
    args, rest = parser.parse_known_args()
    names = [n for n in args.terminals.split(",") if n]
    unknown = [n for n in names if n not in TERMINALS]
    if unknown:
        print(f"FAIL: no words to open a window of {', '.join(unknown)}")
        return 1
    sys.argv = [sys.argv[0]] + rest
    module = terminal_tests(names)
    del module.TerminalTest  # only the named terminals run
    return run_e2e.main(module)


if __name__ == "__main__":
    sys.exit(main())
