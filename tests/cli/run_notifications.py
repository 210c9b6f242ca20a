#!/usr/bin/env python3
"""A run nobody watches reaches a person: the built program run as cron and a systemd timer run it, with a
real notification daemon (dunst) on a private session bus and display. What it was told is read back from
the daemon with dunstctl; the run's outcome from the folders, the exit status and the log. And while it
copies, the computer is kept awake: a stand-in for logind on a private system bus records the lock."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(os.path.dirname(here), "pylib"))

import run_command_line  # noqa: E402
from desktop import PrivateDesktop, Unavailable, wait_until  # noqa: E402
from run_command_line import CommandLineTest, events, read_backup, write_tree  # noqa: E402


class NotificationTest(CommandLineTest):
    def setUp(self):
        super().setUp()
        if not shutil.which("dunst") or not shutil.which("dunstctl"):
            self.skipTest("dunst is not installed (Debian package dunst)")
        try:
            self.desktop = PrivateDesktop(session_bus=False).__enter__()
        except Unavailable as error:
            self.skipTest(str(error))
        self.addCleanup(self.desktop.close)
        # The session's bus where systemd puts it, which is all a run from cron can find.
        self.runtime = self.desktop.runtime
        self.bus = "unix:path=" + os.path.join(self.runtime, "bus")
        self.session_bus = self.desktop.start(["dbus-daemon", "--session", "--nofork", "--address=" + self.bus],
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                              env=self.desktop.environment())
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "bus")), 10, "the session bus")
        config = self.path("dunstrc")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[global]\nmarkup = full\n")
        self.desktop.start(["dunst", "-config", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=self.desktop.environment(DBUS_SESSION_BUS_ADDRESS=self.bus))
        wait_until(lambda: self.dunstctl("count", "displayed", check=False).returncode == 0, 10, "dunst")
        self.seen = 0

        self.good = self.path("casa", "boa")
        write_tree(self.good, {"a.txt": "a"})
        self.destination = self.path("copia") + "/"
        os.makedirs(self.destination)

    def dunstctl(self, *arguments, check=True):
        return subprocess.run(["dunstctl", *arguments], capture_output=True, text=True, timeout=10, check=check,
                              env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus))

    def notices(self):
        """What dunst was told since the last call, oldest first: (summary, body, seconds it stays; 0 until
        closed)."""
        self.dunstctl("close-all")
        history = json.loads(self.dunstctl("history").stdout)["data"][0]
        told = [(n["summary"]["data"], n["body"]["data"], n["timeout"]["data"]) for n in reversed(history)]
        new, self.seen = told[self.seen:], len(told)
        return new

    def run_as(self, how, *arguments):
        """quelvano --run as cron starts it (no bus address: only $XDG_RUNTIME_DIR), as a systemd service does
        (the address given), or with no session bus at all."""
        extra = {"cron": {"XDG_RUNTIME_DIR": self.runtime},
                 "timer": {"XDG_RUNTIME_DIR": self.runtime, "DBUS_SESSION_BUS_ADDRESS": self.bus},
                 "no bus": {"XDG_RUNTIME_DIR": self.path("sem-sessao")}}[how]
        return self.quelvano("--run", "--settings", self.settings, *arguments, extra=extra)

    def test_a_run_with_failed_jobs_is_told_with_their_lines_and_stays_until_closed(self):
        self.write_settings([(self.good, self.destination), (self.path("casa", "sumiu"), self.destination),
                             (self.path("casa", "nada"), self.destination)])
        for how in ("cron", "timer"):
            with self.subTest(how=how):
                started = time.monotonic()
                result = self.run_as(how)

                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(events(result.stdout)[-1], " - 1 de 3 tarefas conferidas")
                self.assertEqual(read_backup(self.destination), {"boa/a.txt": "a"})
                self.assertEqual(self.notices(), [("Quelvano: 2 de 3 tarefas com problema",
                                                   "Tarefa2 não executada: origem não encontrada\n"
                                                   "Tarefa3 não executada: origem não encontrada", 0)])
                self.assertLess(time.monotonic() - started, 20)

    def test_a_run_that_cannot_begin_is_told_too(self):
        self.write_settings([(self.good, self.destination)])
        holder = subprocess.Popen([run_command_line.claim_probe, self.settings], stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.terminate)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        no_jobs = self.path("sem-trabalhos.ini")
        self.write_settings([], where=no_jobs)

        held = self.run_as("cron")
        empty = self.quelvano("--run", "--settings", no_jobs, extra={"XDG_RUNTIME_DIR": self.runtime})

        self.assertEqual((held.returncode, empty.returncode), (2, 2))
        self.assertEqual(os.listdir(self.destination), [])
        told = self.notices()
        self.assertEqual([(summary, timeout) for summary, _, timeout in told],
                         [("Quelvano: a execução sem janela não começou", 0)] * 2)
        self.assertTrue(told[0][1].startswith(f"as configurações em {self.settings} estão em uso por outro "
                                              "programa (trava: "), told[0][1])
        self.assertEqual(told[1][1], f"nenhum trabalho configurado em {no_jobs}")

    def test_a_run_that_checks_out_or_finds_no_bus_tells_nobody_and_keeps_its_outcome(self):
        self.write_settings([(self.good, self.destination)])
        result = self.run_as("cron")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.notices(), [])

        self.write_settings([(self.good, self.destination), (self.path("sumiu"), self.destination)])
        write_tree(self.good, {"b.txt": "b"})
        started = time.monotonic()
        result = self.run_as("no bus")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(events(result.stdout)[-2:], [" - processo finalizado", " - 1 de 2 tarefas conferidas"])
        self.assertEqual(read_backup(self.destination), {"boa/a.txt": "a", "boa/b.txt": "b"})
        self.assertEqual(result.stderr, "")
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(self.notices(), [])

    def test_a_session_bus_that_does_not_answer_leaves_the_run_as_it_was(self):
        self.write_settings([(self.good, self.destination), (self.path("sumiu"), self.destination)])
        stop(self, self.session_bus)
        for k, how in enumerate(("cron", "timer")):
            with self.subTest(how=how):
                write_tree(self.good, {f"novo{k}.txt": how})
                # A run that never ends fails here, by the call's own time limit.
                result = self.run_as(how)

                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(events(result.stdout)[-1], " - 1 de 2 tarefas conferidas")
                self.assertEqual(read_backup(self.destination),
                                 {"boa/a.txt": "a", "boa/novo0.txt": "cron", **({"boa/novo1.txt": "timer"} if k else {})})

        # The same bus, answering again, is told of the next run: the silence was the stopped daemon's.
        os.kill(self.session_bus.pid, signal.SIGCONT)
        self.assertEqual(self.run_as("cron").returncode, 1)
        self.assertEqual([summary for summary, _, _ in self.notices()], ["Quelvano: 1 de 2 tarefas com problema"])


def stop(test, process):
    """Stops a bus daemon as SIGSTOP does: its socket still takes connections, and nothing answers them."""
    os.kill(process.pid, signal.SIGSTOP)
    test.addCleanup(os.kill, process.pid, signal.SIGCONT)


class SleepLockTest(CommandLineTest):
    def setUp(self):
        super().setUp()
        self.stand_in = os.environ.get("QUELVANO_LOGIND_STAND_IN")
        if not self.stand_in:
            self.skipTest("QUELVANO_LOGIND_STAND_IN names no stand-in for logind")
        self.record = self.path("logind.txt")
        self.system_bus = "unix:path=" + self.path("system_bus")
        self.processes = []
        self.system_bus_daemon = self.start(["dbus-daemon", "--session", "--nofork", "--address=" + self.system_bus],
                                            stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(self.path("system_bus")), 10, "the private system bus")
        logind = self.start([self.stand_in, self.record], stdout=subprocess.PIPE, text=True,
                            env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.system_bus))
        self.assertEqual(logind.stdout.readline().strip(), "ready")

    def start(self, argv, **popen):
        process = subprocess.Popen(argv, **popen)
        self.addCleanup(process.wait, timeout=10)
        self.addCleanup(process.terminate)
        return process

    def test_the_computer_is_kept_awake_from_before_the_first_rsync_to_after_the_last(self):
        rsync = self.path("rsync-registrado")
        with open(rsync, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\necho rsync >> '{self.record}'\nexec {run_command_line.RSYNC} \"$@\"\n")
        os.chmod(rsync, 0o755)
        source = self.path("casa", "docs")
        write_tree(source, {"a.txt": "a"})
        destination = self.path("copia") + "/"
        os.makedirs(destination)
        second = self.path("copia2") + "/"
        os.makedirs(second)
        self.write_settings([(source, destination), (source, second)], rsync=rsync)

        result = self.quelvano("--run", "--settings", self.settings,
                               extra={"DBUS_SYSTEM_BUS_ADDRESS": self.system_bus})

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(read_backup(destination), {"docs/a.txt": "a"})
        wait_until(lambda: open(self.record, encoding="utf-8").read().endswith("released\n"), 10, "the release")
        with open(self.record, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "sleep|Quelvano|Cópia de segurança em andamento|block")
        self.assertEqual(lines[-1], "released")
        self.assertGreaterEqual(len(lines), 4, lines)
        self.assertEqual(set(lines[1:-1]), {"rsync"}, lines)

    def test_a_system_bus_that_does_not_answer_holds_nothing_and_the_copy_is_made(self):
        source = self.path("casa", "docs")
        write_tree(source, {"a.txt": "a"})
        destination = self.path("copia") + "/"
        os.makedirs(destination)
        self.write_settings([(source, destination)])
        stop(self, self.system_bus_daemon)

        # A run that never ends fails here, by the call's own time limit.
        result = self.quelvano("--run", "--settings", self.settings,
                               extra={"DBUS_SYSTEM_BUS_ADDRESS": self.system_bus})

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(events(result.stdout)[-1], " - 1 de 1 tarefa conferida")
        self.assertEqual(read_backup(destination), {"docs/a.txt": "a"})
        self.assertFalse(os.path.exists(self.record) and open(self.record, encoding="utf-8").read(),
                         "logind was reached through a stopped bus")


def main():
    return run_command_line.main(sys.modules[__name__])


if __name__ == "__main__":
    sys.exit(main())
