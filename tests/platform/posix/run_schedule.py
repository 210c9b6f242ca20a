#!/usr/bin/env python3
"""The schedule the window puts in place, through the Linux scheduler it uses (a probe program calls it):
systemd user units that systemd-analyze verifies, and a crontab line that a real cron daemon, started by
the test, runs. Only what the schedule made is ever changed or removed."""

import argparse
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "pylib"))

from quelvano_tests import run_tests  # noqa: E402

program = None
probe = None
RSYNC = shutil.which("rsync") or "/usr/bin/rsync"


class ScheduleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quelvano-agenda-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        os.chmod(self.folder, 0o755)
        self.bin = self.path("bin")
        os.makedirs(self.bin)
        self.calls = self.path("systemctl-calls")

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def fake_systemctl(self, answers):
        """A systemctl that records its words; a user manager that answers, or none."""
        with open(os.path.join(self.bin, "systemctl"), "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{self.calls}'\nexit {0 if answers else 1}\n")
        os.chmod(os.path.join(self.bin, "systemctl"), 0o755)
        # Another user's calls are recorded too.
        open(self.calls, "w").close()
        os.chmod(self.calls, 0o666)

    def probe(self, settings, *action, user=None, scheduled=None):
        environment = dict(os.environ, PATH=self.bin + os.pathsep + "/usr/bin:/bin",
                           XDG_CONFIG_HOME=self.path("config"), HOME=self.folder)
        command = [probe, scheduled or program, settings, *action]
        if user:
            command = [shutil.which("runuser", path="/usr/sbin:/sbin:/usr/bin:/bin"), "-u", user, "--"] + command
        done = subprocess.run(command, env=environment, capture_output=True, text=True, errors="surrogateescape",
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.splitlines()

    def program_in(self, folder_name):
        """The built program, linked into a folder of that name (a str with surrogate escapes for other bytes)."""
        folder = self.path("programas", folder_name)
        os.makedirs(folder)
        os.chmod(self.path("programas"), 0o755)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, "quelvano")
        try:
            os.link(program, copy)
        except OSError:  # the build on another filesystem
            shutil.copy2(program, copy)
        return copy

    def system_calls(self):
        if not os.path.exists(self.calls):
            return []
        with open(self.calls, encoding="utf-8") as f:
            return f.read().splitlines()


class SystemdRouteTest(ScheduleTest):
    def test_the_units_pass_verification_run_the_settings_file_and_only_they_are_removed(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        self.fake_systemctl(answers=True)
        settings = self.path("cópia 100% $HOME's.ini")
        units = self.path("config", "systemd", "user")
        os.makedirs(units)
        with open(os.path.join(units, "outro.timer"), "w", encoding="utf-8") as f:
            f.write("[Timer]\nOnCalendar=daily\n")

        self.assertEqual(self.probe(settings, "install", "23:05", "1000100")[0], "ok")

        made = sorted(name for name in os.listdir(units) if name != "outro.timer")
        self.assertEqual(len(made), 2, made)
        name = made[0].rsplit(".", 1)[0]
        self.assertEqual(made, [name + ".service", name + ".timer"])
        verify = subprocess.run(["systemd-analyze", "verify", *[os.path.join(units, m) for m in made]],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertNotIn(name, verify.stderr)
        with open(os.path.join(units, name + ".timer"), encoding="utf-8") as f:
            timer = f.read()
        self.assertIn("\nOnCalendar=Mon,Fri *-*-* 23:05:00\nOnCalendar=*-*-* *:05:00\nPersistent=true\n", timer)
        with open(os.path.join(units, name + ".service"), encoding="utf-8") as f:
            service = f.read()
        self.assertIn(f'\nExecStart="{program}" --run --schedule "Mon,Fri *-*-* 23:05:00" --settings '
                      f'"{self.path("cópia 100%% $$HOME")}\'s.ini"\n', service)
        self.assertIn(f"--user enable --now {name}.timer", self.system_calls())
        self.assertEqual(self.probe(settings, "show")[0], "23:05 1000100")

        self.assertEqual(self.probe(settings, "install", "07:00", "1111111")[0], "ok")
        self.assertEqual(self.probe(settings, "show")[0], "07:00 1111111")

        self.assertEqual(self.probe(settings, "uninstall")[0], "ok")
        self.assertEqual(os.listdir(units), ["outro.timer"])
        self.assertIn(f"--user disable --now {name}.timer", self.system_calls())
        self.assertEqual(self.probe(settings, "show")[0], "off")


# Folder names a shell, systemd or cron would change, and one in Latin-1 (a zip unpacked under UTF-8).
AWKWARD_FOLDERS = ["it's", 'a"b', "a\\b", "$HOME x", "100% y", "a\\%b", "caf" + os.fsdecode(b"\xe9"), "tab\tx"]


def exec_words(line):
    """The words of an ExecStart= value as systemd reads them: blanks apart from double quotes, C escapes
    (the ones the units use: \\\\, \\", \\xNN), then "%%" as "%" in every word and "$$" as "$" in the arguments."""
    data = os.fsencode(line)
    words, word, started, quoted, i = [], bytearray(), False, False, 0
    while i < len(data):
        c = data[i:i + 1]
        if c in (b" ", b"\t") and not quoted:
            if started:
                words.append(bytes(word))
            word, started = bytearray(), False
        elif c == b'"':
            quoted, started = not quoted, True
        elif c == b"\\":
            following = data[i + 1:i + 2]
            if following == b"x":
                word.append(int(data[i + 2:i + 4], 16))
                i += 2
            else:
                word += following
            i += 1
            started = True
        else:
            word += c
            started = True
        i += 1
    if started:
        words.append(bytes(word))
    return [w.replace(b"%%", b"%") if n == 0 else w.replace(b"%%", b"%").replace(b"$$", b"$")
            for n, w in enumerate(words)]


class AwkwardPathTest(ScheduleTest):
    def test_any_program_and_settings_folder_makes_a_unit_systemd_takes_with_the_very_paths(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        self.fake_systemctl(answers=True)
        units = self.path("config", "systemd", "user")
        for name in AWKWARD_FOLDERS:
            with self.subTest(folder=name):
                scheduled = self.program_in(name)
                settings = os.path.join(os.path.dirname(scheduled), "quelvano $x%.ini")
                self.assertEqual(self.probe(settings, "install", "02:30", "1111111", scheduled=scheduled)[0], "ok")
                made = sorted(os.path.join(units, m) for m in os.listdir(units))
                self.assertEqual(len(made), 2, made)
                verify = subprocess.run(["systemd-analyze", "verify", *made], capture_output=True, text=True,
                                        errors="replace", timeout=60)
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
                with open(made[0], "rb") as f:
                    service = f.read()
                exec_start = [line for line in service.splitlines() if line.startswith(b"ExecStart=")]
                self.assertEqual(len(exec_start), 1, service)
                words = exec_words(os.fsdecode(exec_start[0][len(b"ExecStart="):]))
                # A program path systemd takes as it is comes first; any other is the shell's first argument.
                if words[0] == b"/bin/sh":
                    self.assertEqual(words[1:3], [b"-c", b'exec "$0" "$@"'])
                    words = words[3:]
                self.assertEqual(words, [os.fsencode(scheduled), b"--run", b"--schedule", b"*-*-* 02:30:00",
                                         b"--settings", os.fsencode(settings)])
                self.assertEqual(self.probe(settings, "uninstall", scheduled=scheduled)[0], "ok")
                self.assertEqual(os.listdir(units), [])

    def test_a_path_with_a_line_end_is_refused_with_the_reason_and_nothing_is_written(self):
        self.fake_systemctl(answers=True)
        units = self.path("config", "systemd", "user")
        cases = [(self.program_in("linha\nquebrada"), self.path("agenda.ini"),
                  "o caminho do programa tem uma quebra de linha"),
                 (program, self.path("agenda\n.ini"), "o caminho do arquivo de configurações tem uma quebra de linha")]
        for scheduled, settings, reason in cases:
            with self.subTest(reason=reason):
                answer = self.probe(settings, "install", "02:30", "1111111", scheduled=scheduled)[0]
                self.assertTrue(answer.startswith(reason), answer)
                self.assertFalse(os.path.exists(units) and os.listdir(units))
                # Only asked whether a user manager answers, to name the place.
                self.assertEqual(set(self.system_calls()) - {"--user show-environment"}, set())


class CronRouteTest(ScheduleTest):
    USER = "nobody"

    def crontab(self, *arguments, text=None):
        return subprocess.run(["crontab", "-u", self.USER, *arguments], input=text, capture_output=True,
                              text=True, errors="surrogateescape", timeout=30)

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("the cron daemon and another user's crontab need root")
        if not shutil.which("cron") or not shutil.which("crontab"):
            self.skipTest("cron is not installed (Debian package cron)")
        if self.cron_runs():
            self.skipTest("a cron daemon runs here already; the test starts its own")
        if self.crontab("-l").returncode == 0:
            self.skipTest(f"{self.USER} has a crontab of its own, which the test leaves alone")
        self.addCleanup(self.crontab, "-r")
        self.fake_systemctl(answers=False)

    @staticmethod
    def cron_runs():
        try:
            with open("/run/crond.pid", encoding="ascii") as f:
                os.kill(int(f.read().strip()), 0)
            return True
        except (OSError, ValueError):
            return False

    def start_cron(self):
        daemon = subprocess.Popen(["cron", "-f"], start_new_session=True, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)

        def stop():
            os.killpg(daemon.pid, signal.SIGTERM)
            daemon.wait(timeout=10)
        self.addCleanup(stop)

    def test_the_crontab_line_runs_under_cron_and_only_it_is_removed(self):
        home = self.path("casa")
        source = os.path.join(home, "docs")
        destination = os.path.join(home, "copia") + "/"
        os.makedirs(source)
        os.makedirs(destination)
        with open(os.path.join(source, "carta.txt"), "w", encoding="utf-8") as f:
            f.write("olá")
        # The program and its settings in folders whose names cron and the shell would otherwise change.
        awkward = "it's \"q\" a\\%b $HOME caf" + os.fsdecode(b"\xe9")
        scheduled = self.program_in(awkward)
        os.makedirs(os.path.join(home, awkward))
        settings = os.path.join(home, awkward, "agenda 100%.ini")
        with open(settings, "w", encoding="utf-8") as f:
            f.write(f"[MAIN]\nrsyncpath={RSYNC}\n[JOBS]\njobsrc1={source}\njobdest1={destination}\n"
                    "[RSYNC]\nexcludeexpcount=0\n")
        subprocess.run(["chown", "-R", self.USER, home], check=True)
        own = "# uma linha do próprio usuário\n17 3 * * * true\n"
        self.assertEqual(self.crontab("-", text=own).returncode, 0)

        now = datetime.datetime.now()
        at = now + datetime.timedelta(minutes=1 if now.second < 45 else 2)
        today = (at.weekday(),)
        days = "".join("1" if day in today else "0" for day in range(7))
        answer = self.probe(settings, "install", at.strftime("%H:%M"), days, user=self.USER, scheduled=scheduled)
        self.assertEqual(answer, ["ok", "crontab do usuário"])
        listed = self.crontab("-l").stdout
        # Every hour at the minute; the run itself tells which jobs are due.
        self.assertIn(f"\n{at.minute} * * * * ", listed)
        self.assertTrue(listed.startswith(own), listed)
        self.assertEqual(len(listed.splitlines()), 3, listed)
        self.assertEqual(self.probe(settings, "show", user=self.USER, scheduled=scheduled)[0],
                         at.strftime("%H:%M ") + days)
        self.assertEqual(set(self.system_calls()), {"--user show-environment"})

        self.start_cron()
        history = os.path.splitext(settings)[0] + ".log"

        def ran():
            if not os.path.exists(history):
                return False
            with open(history, encoding="utf-8") as f:
                return f.read().rstrip().endswith(" - 1 de 1 tarefa conferida")
        deadline = time.monotonic() + 150
        while not ran() and time.monotonic() < deadline:
            time.sleep(1)
        self.assertTrue(ran(), f"cron did not run the line by {at:%H:%M}")
        with open(os.path.join(destination, "docs", "carta.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "olá")
        with open(os.path.splitext(settings)[0] + ".tarefas", encoding="utf-8") as f:
            self.assertIn("\nconferidas=1\n", f.read())

        self.assertEqual(self.probe(settings, "uninstall", user=self.USER, scheduled=scheduled)[0], "ok")
        self.assertEqual(self.crontab("-l").stdout, own)
        self.assertEqual(self.probe(settings, "show", user=self.USER, scheduled=scheduled)[0], "off")


def main():
    global program, probe
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--probe", required=True, help="schedule_probe")
    parser.add_argument("tests", nargs="*", help="test classes or methods of this file; all by default")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    probe = os.path.abspath(args.probe)
    return run_tests(sys.modules[__name__], args.tests)

if __name__ == "__main__":
    sys.exit(main())
