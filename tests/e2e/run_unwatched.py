#!/usr/bin/env python3
"""What nobody watched, told when the window starts: a run with no window, as cron makes it, leaves a job
that failed and one that checked out; the window then started on the same settings tells the failed run and
the job that never checked out in its log, read through the accessibility bus. Exits 77 (skipped) only when
Xvfb cannot run."""

import datetime
import os
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_e2e import TERMINAL, Prefix, ProgramTest, settings_text, short_date, write_tree  # noqa: E402


class UnwatchedRunTest(ProgramTest):
    def test_the_window_tells_of_a_failed_unwatched_run_and_of_a_job_never_checked_out(self):
        source = self.path("origem", "Documentos")
        write_tree(source, {"carta.txt": "olá"})
        destination = self.path("copia") + "/"
        os.makedirs(destination)
        settings = settings_text("", TERMINAL, [(source, destination), (self.path("sumiu"), destination)], 2, [])
        with open(self.settings, "wb") as f:
            f.write(settings)
        before = short_date()
        done = subprocess.run([self.program, "--run"], capture_output=True, timeout=60,
                              env=dict(os.environ, LC_ALL=run_e2e.LOCALE, LANG=run_e2e.LOCALE))
        self.assertEqual(done.returncode, 1, done.stderr)

        w = self.start_program(settings)

        log = w.find("text", "Registro de Atividades")
        wait_until(lambda: w.text(log), 10, "the start-up lines")
        lines = w.text(log).split("\n")
        self.assertEqual(len(lines), 3, lines)
        self.assert_log(lines[:2], [" - Tarefa2: nenhuma cópia conferida até agora",
                                    Prefix(" - Última execução sem janela, em ")], {before, short_date()})
        self.assertRegex(lines[1], r", em \S+ \d\d:\d\d:\d\d: 1 de 2 tarefas com problema$")
        self.assertEqual(lines[2], "    Tarefa2 não executada: origem não encontrada")

    def test_with_the_window_open_the_scheduled_run_copies_and_the_window_runs_after_it(self):
        source = self.path("origem", "Documentos")
        write_tree(source, {"carta.txt": "olá"})
        destination = self.path("copia") + "/"
        os.makedirs(destination)
        settings = settings_text("", TERMINAL, [(source, destination)], 1, [])
        self.start_program(settings)

        # As the timer starts it, with the window left open on the same settings.
        scheduled = (datetime.datetime.now() - datetime.timedelta(minutes=1)).strftime("*-*-* %H:%M:00")
        done = subprocess.run([self.program, "--run", "--schedule", scheduled], capture_output=True, timeout=60,
                              env=dict(os.environ, LC_ALL=run_e2e.LOCALE, LANG=run_e2e.LOCALE))

        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(destination, "Documentos", "carta.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "olá")

        # The window's own run goes as before, and its close keeps the job.
        write_tree(source, {"tarde.txt": "depois"})
        lines = self.run_jobs()
        self.assertIn(" - 1 de 1 tarefa conferida", "\n".join(lines))
        with open(os.path.join(destination, "Documentos", "tarde.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "depois")
        saved, _ = self.close_and_read_settings()
        self.assertIn(b"\njobsrc1=" + source.encode() + b"\n", saved)


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
