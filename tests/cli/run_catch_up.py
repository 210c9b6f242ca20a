#!/usr/bin/env python3
"""Catch-up runs: `--run --schedule` as the schedule starts them, and `--run --if-older-than` as a script may,
on real folders with the real rsync.
Which jobs ran is read in the destination, not only in the log."""

import datetime
import os
import re
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_command_line  # noqa: E402
from run_command_line import CommandLineTest, events, read_backup, write_tree  # noqa: E402


class CatchUpTest(CommandLineTest):
    def setUp(self):
        super().setUp()
        self.destination = self.path("copia") + "/"
        os.makedirs(self.destination)
        self.sources = [self.path("casa", name) for name in ("docs", "fotos", "musica")]
        write_tree(self.sources[0], {"carta.txt": "1"})
        write_tree(self.sources[2], {"faixa.txt": "1"})
        self.write_settings([(source, self.destination) for source in self.sources])
        with open(self.settings, "rb") as f:
            self.settings_bytes = f.read()
        self.state = os.path.splitext(self.settings)[0] + ".tarefas"

    def backdate(self, source, days):
        """Moves the job's last good outcome back, as if that many days had passed since."""
        with open(self.state, encoding="utf-8") as f:
            text = f.read()
        index = re.search(rf"^origem(\d+)={re.escape(source)}$", text, re.M).group(1)
        earlier = (datetime.datetime.now() - datetime.timedelta(days=days)).strftime("%Y-%m-%d %H:%M:%S")
        text, count = re.subn(rf"^quando{index}=.*$", f"quando{index}={earlier}", text, flags=re.M)
        self.assertEqual(count, 1, text)
        with open(self.state, "w", encoding="utf-8") as f:
            f.write(text)

    def test_recently_checked_out_jobs_are_skipped_and_the_others_run(self):
        first = self.quelvano("--run", "--settings", self.settings)
        self.assertEqual(first.returncode, 1, first.stdout)
        self.assertIn(" - Tarefa2 não executada: origem não encontrada", events(first.stdout))
        self.backdate(self.sources[2], 3)
        write_tree(self.sources[1], {"praia.jpg": "2"})
        for source in (self.sources[0], self.sources[2]):
            write_tree(source, {"nova.txt": "2"})

        second = self.quelvano("--run", "--if-older-than", "20h", "--settings", self.settings)

        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        shown = events(second.stdout)
        self.assertIn(" - Tarefa1 pulada: última cópia conferida há menos de um minuto", shown)
        self.assertEqual([line for line in shown if "iniciada" in line], [" - Tarefa2 iniciada", " - Tarefa3 iniciada"])
        self.assertEqual(shown[-1], " - 2 de 2 tarefas conferidas, 1 pulada")
        self.assertEqual(read_backup(self.destination), {"docs/carta.txt": "1", "fotos/praia.jpg": "2",
                                                         "musica/faixa.txt": "1", "musica/nova.txt": "2"})

        third = self.quelvano("--run", "--if-older-than=2d", "--settings", self.settings)

        self.assertEqual(third.returncode, 0, third.stdout)
        self.assertEqual(events(third.stdout)[-1], " - 0 de 0 tarefas conferidas, 3 puladas")
        self.assertNotIn("docs/nova.txt", read_backup(self.destination))
        # The settings file keeps only its own keys: the jobs' ages live beside it.
        with open(self.settings, "rb") as f:
            self.assertEqual(f.read(), self.settings_bytes)

    def test_a_scheduled_run_copies_every_job_not_checked_out_since_the_scheduled_time(self):
        write_tree(self.sources[1], {"praia.jpg": "2"})
        self.assertEqual(self.quelvano("--run", "--settings", self.settings).returncode, 0)
        # Checked out by hand 19 hours ago, then changed: the next scheduled time is after that copy.
        self.backdate(self.sources[0], 19 / 24)
        write_tree(self.sources[0], {"tarde.txt": "3"})
        # Checked out after the scheduled time, by the run just made: not due.
        write_tree(self.sources[2], {"nova.txt": "3"})
        scheduled = (datetime.datetime.now() - datetime.timedelta(minutes=1)).strftime("*-*-* %H:%M:00")

        result = self.quelvano("--run", "--schedule", scheduled, "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        shown = events(result.stdout)
        self.assertEqual([line for line in shown if "iniciada" in line], [" - Tarefa1 iniciada"])
        backup = read_backup(self.destination)
        self.assertEqual(backup.get("docs/tarde.txt"), "3")
        self.assertNotIn("musica/nova.txt", backup)

        # The next hourly try finds nothing due: nothing copied, and the history keeps the run that copied.
        history = self.history()
        again = self.quelvano("--run", "--schedule", scheduled, "--settings", self.settings)

        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn(" - Nada a copiar: todas as tarefas foram conferidas desde ", again.stdout)
        self.assertEqual(self.history(), history)
        self.assertEqual(read_backup(self.destination), backup)

    def test_a_scheduled_run_that_finds_the_settings_held_waits_and_then_copies(self):
        write_tree(self.sources[1], {"praia.jpg": "2"})
        # The window's own run, or one by hand, holds the settings as the scheduled time comes.
        holder = subprocess.Popen([run_command_line.claim_probe, self.settings], stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.terminate)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        scheduled = datetime.datetime.now().strftime("*-*-* %H:%M:00")
        run = subprocess.Popen([run_command_line.program, "--run", "--schedule", scheduled, "--settings",
                                self.settings], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, cwd=self.folder,
                               env={k: v for k, v in os.environ.items()
                                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        self.addCleanup(lambda: run.poll() is None and run.kill())
        self.assertIn("aguardando até 50 minutos", run.stderr.readline())
        self.assertEqual(os.listdir(self.destination), [])

        holder.terminate()
        holder.wait()
        out, errors = run.communicate(timeout=60)

        self.assertEqual(run.returncode, 0, out + errors)
        self.assertEqual(read_backup(self.destination), {"docs/carta.txt": "1", "fotos/praia.jpg": "2",
                                                         "musica/faixa.txt": "1"})

    def test_a_missing_or_damaged_state_file_never_keeps_a_job_from_running(self):
        write_tree(self.sources[1], {"praia.jpg": "2"})
        for case, damage in [("missing", None), ("damaged", b"\x00\xff[CONFERIDAS\norigem1=\n\x00"),
                             ("unreadable", "folder")]:
            with self.subTest(case=case):
                # Every job checked out just now: a sound state file would skip them all.
                self.assertEqual(self.quelvano("--run", "--settings", self.settings).returncode, 0)
                write_tree(self.sources[0], {f"{case}.txt": case})
                if os.path.isdir(self.state):
                    os.rmdir(self.state)
                elif os.path.exists(self.state):
                    os.remove(self.state)
                if damage == "folder":
                    os.makedirs(self.state)
                elif damage:
                    with open(self.state, "wb") as f:
                        f.write(damage)

                result = self.quelvano("--run", "--if-older-than", "20h", "--settings", self.settings)

                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(events(result.stdout)[-1], " - 3 de 3 tarefas conferidas")
                self.assertEqual(read_backup(self.destination)[f"docs/{case}.txt"], case)

    def test_a_dry_run_previews_only_the_jobs_a_catch_up_would_run(self):
        self.assertEqual(self.quelvano("--run", "--settings", self.settings).returncode, 1)
        write_tree(self.sources[1], {"praia.jpg": "2"})

        result = self.quelvano("--run", "--dry-run", "--if-older-than", "1h", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout)
        shown = events(result.stdout)
        self.assertIn(" - Tarefa1 pulada: última cópia conferida há menos de um minuto", shown)
        self.assertIn(" - Tarefa3 pulada: última cópia conferida há menos de um minuto", shown)
        self.assertEqual(shown[-1], " - 1 de 1 tarefa simulada, 2 puladas")
        self.assertNotIn("fotos/praia.jpg", read_backup(self.destination))


def main():
    return run_command_line.main(sys.modules[__name__])


if __name__ == "__main__":
    sys.exit(main())
