#!/usr/bin/env python3
"""The built program run as cron runs it: no display, no session bus, no terminal. Each run's outcome is
read in the folders on disk, the exit status, standard output and the history file."""

import argparse
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

program = None
claim_probe = None
RSYNC = shutil.which("rsync") or "/usr/bin/rsync"
NOBODY = 65534
DROP_TO_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
STAMPED = re.compile(r"^\S+ \S+( - .*)$")

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

from quelvano_mounts import mount_image, mount_tmpfs, umount  # noqa: E402
from quelvano_tests import run_tests  # noqa: E402
from quelvano_trees import DRIVE_MARKER, read_backup, read_files, snapshot, write_tree  # noqa: E402,F401


def events(output):
    """The timestamped lines of the log without their timestamps."""
    return [m.group(1) for m in map(STAMPED.match, output.splitlines()) if m]


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quelvano-cli-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.settings = self.path("copia.ini")

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write_settings(self, jobs, patterns=(), rsync=RSYNC, terminal=None, where=None, lixeira_days=None):
        lines = ["[MAIN]"] + ([f"rsyncpath={rsync}"] if rsync else [])
        lines += ["lixeira=1", f"lixeiradias={lixeira_days}"] if lixeira_days else []
        lines += ([f"minttypath={terminal}"] if terminal else []) + ["[JOBS]"]
        for k, (source, destination) in enumerate(jobs, 1):
            lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
        lines += ["[RSYNC]", f"excludeexpcount={len(patterns)}"]
        lines += [f"excludeexp{i}={p}" for i, p in enumerate(patterns)]
        with open(where or self.settings, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def quelvano(self, *arguments, command=None, extra=None, user=()):
        """Runs the program as cron would: no display, no session bus, no terminal, no locale; `extra` adds to
        that environment, and `user` is the command that starts it as another user."""
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                    "XDG_RUNTIME_DIR", "LANG", "LC_ALL")}
        environment["HOME"] = self.folder
        # Were a GUI application made, this would end the program for want of an X display.
        environment["QT_QPA_PLATFORM"] = "xcb"
        environment.update(extra or {})
        # Names that are not UTF-8 reach the output byte for byte.
        return subprocess.run([*user, command or program, *arguments], env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, errors="surrogateescape", timeout=60,
                              cwd=self.folder)

    def history(self, settings=None):
        with open(os.path.splitext(settings or self.settings)[0] + ".log", encoding="utf-8",
                  errors="surrogateescape") as f:
            return f.read().splitlines()


class RunTest(CommandLineTest):
    def test_a_good_copy_lands_in_the_destination_and_gives_zero(self):
        source = self.path("casa", "Documentos")
        write_tree(source, {"carta.txt": "olá", "fotos/praia.jpg": "jpg", "rascunho.tmp": "excluído"})
        destination = self.path("copia de seguranca") + "/"
        os.makedirs(destination)
        self.write_settings([(source, destination)], ["*.tmp"])

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_backup(destination), {"Documentos/carta.txt": "olá", "Documentos/fotos/praia.jpg": "jpg"})
        self.assertEqual(events(result.stdout), [" - Iniando processo de sincronismo", " - Tarefa1 iniciada",
                                                 " - Tarefa1 finalizada",
                                                 " - Tarefa1 conferida: 4 copiados, 0 apagados, 7 bytes",
                                                 " - processo finalizado", " - 1 de 1 tarefa conferida"])
        # rsync's own verbose list reaches standard output between the job's lines.
        output = result.stdout.splitlines()
        self.assertLess(output.index("Documentos/carta.txt"), [i for i, line in enumerate(output)
                                                               if line.endswith(" - Tarefa1 finalizada")][0])
        history = self.history()
        self.assertEqual([line for line in history if line], [line for line in output if STAMPED.match(line)])
        self.assertEqual((history[1], history[-1]), ("", ""))
        self.assertEqual(result.stderr, "")

    def test_a_job_that_fails_gives_one_and_the_others_still_run(self):
        good = self.path("boa")
        write_tree(good, {"a.txt": "a"})
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        jobs = [(self.path("sumiu"), destination), (good, destination)]
        failing = self.job_rsync_fails()
        if failing:
            jobs.append(failing[:2])
        self.write_settings(jobs)

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 1)
        shown = events(result.stdout)
        self.assertIn(" - Tarefa1 não executada: origem não encontrada", shown)
        self.assertIn(" - Tarefa2 conferida: 2 copiados, 0 apagados, 1 byte", shown)
        self.assertEqual(shown[-1], f" - 1 de {len(jobs)} tarefas conferidas")
        self.assertEqual(read_files(os.path.join(destination, "boa")), {"a.txt": "a"})
        self.assertIn(" - Tarefa1 não executada: origem não encontrada", "\n".join(self.history()))
        with self.subTest(case="rsync fails"):
            if not failing:
                self.skipTest(f"no job that rsync fails on can be made here: {self.failure_refusal}")
            self.assertTrue(any(line.startswith(failing[2]) for line in shown), shown)
            self.assertIn(failing[3], result.stderr)

    def job_rsync_fails(self):
        """A third job that rsync starts and fails on: its source, destination, the start of its log line and
        what rsync's error names. As root, a read-only file system for destination: the copy fails and the
        check finds everything still to copy. Otherwise a source file nobody may read: the copy fails on it,
        and the check, which reads no contents, finds it still to copy.
        None (failure_refusal says why) when neither can be made."""
        self.failure_refusal = None
        source = self.path("planilhas")
        write_tree(source, {"segredo.txt": "s", "livre.txt": "l"})
        if os.geteuid() != 0:
            os.chmod(os.path.join(source, "segredo.txt"), 0)
            self.addCleanup(os.chmod, os.path.join(source, "segredo.txt"), 0o644)
            return (source, self.path("destino") + "/",
                    " - Tarefa3 com problema: código 23, ", "segredo.txt")
        read_only = self.path("somente leitura")
        os.makedirs(read_only)
        try:
            done = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=1m", "tmpfs", read_only],
                                  capture_output=True, text=True, timeout=10)
        except (OSError, subprocess.TimeoutExpired) as error:
            self.failure_refusal = f"mount: {error}"
            return None
        if done.returncode != 0:
            self.failure_refusal = done.stderr.strip() or f"mount exited with {done.returncode}"
            return None
        self.addCleanup(subprocess.run, ["umount", read_only], check=True, timeout=10)
        return (source, read_only + "/", " - Tarefa3 com problema: código 23, ", "Read-only file system (30)")

    def test_the_default_settings_are_the_windows_file_beside_the_program(self):
        # A folder name in Latin-1 (a zip unpacked under UTF-8) is none the system's encoding can show.
        for n, name in enumerate(["app", "app caf" + os.fsdecode(b"\xe9") + " it's $x"]):
            with self.subTest(folder=name):
                app = self.path(name)
                os.makedirs(app)
                copy = os.path.join(app, "quelvano")
                shutil.copy2(program, copy)
                source = self.path(f"origem{n}")
                write_tree(source, {"x.txt": "x"})
                destination = self.path(f"destino{n}")
                os.makedirs(destination)
                self.write_settings([(source, destination + "/")], where=os.path.join(app, "quelvano.ini"))

                result = self.quelvano("--run", command=copy)

                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_backup(destination), {os.path.basename(source) + "/x.txt": "x"})
                self.assertIn(" - 1 de 1 tarefa conferida",
                              "\n".join(self.history(os.path.join(app, "quelvano.ini"))))
                # Nothing was written in the folder the program was started from.
                self.assertFalse(os.path.exists(self.path(".ini")))


    def test_a_file_the_user_saves_while_its_job_copies_is_told_and_copied_again_by_the_next_run(self):
        source = self.path("planilhas")
        write_tree(source, {"caixa.ods": "janeiro", "fixo.txt": "f"})
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        # rsync copies; the user saves the sheet again just after rsync read it, before the job ends.
        saving = self.path("rsync-e-usuario")
        with open(saving, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nfor word; do case "$word" in -n|--version) exec "{RSYNC}" "$@";; esac; done\n'
                    f'"{RSYNC}" "$@"; code=$?\nprintf fevereiro > "{source}/caixa.ods"\nexit $code\n')
        os.chmod(saving, 0o755)
        self.write_settings([(source, destination)], rsync=saving)

        result = self.quelvano("--run", "--settings", self.settings)

        # rsync's copy is the sheet as it read it, but the source is no longer what was copied.
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(" - Tarefa1 com problema: 1 arquivo mudou durante a cópia: caixa.ods; será copiado de novo na "
                      "próxima execução", events(result.stdout))
        self.assertEqual(read_backup(destination), {"planilhas/caixa.ods": "janeiro", "planilhas/fixo.txt": "f"})
        self.assertEqual(read_files(source), {"caixa.ods": "fevereiro", "fixo.txt": "f"})

        self.write_settings([(source, destination)])
        again = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn(" - Tarefa1 conferida: 1 copiado, 0 apagados, 9 bytes", events(again.stdout))
        self.assertEqual(read_backup(destination), {"planilhas/caixa.ods": "fevereiro", "planilhas/fixo.txt": "f"})

    def test_words_too_long_for_the_system_are_told_as_such(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a"})
        os.makedirs(self.path("destino"))
        # 100,000 patterns: more words than the system passes to a program.
        self.write_settings([(source, self.path("destino") + "/")], [f"padrao-{i:06d}-*.tmp" for i in range(100000)])

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 1)
        self.assertIn(" - Tarefa1 não iniciada: o rsync não pôde ser iniciado: Argument list too long",
                      events(result.stdout))
        # Nothing was copied; the folder was tied to its drive before rsync was to write.
        self.assertEqual(os.listdir(self.path("destino")), [DRIVE_MARKER])

    def test_ended_by_a_signal_the_run_closes_its_log_and_leaves_no_rsync_behind(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a"})
        os.makedirs(self.path("destino"))
        # An rsync whose look before the job answers at once, and whose run takes its time: it notes its
        # pid and waits.
        pid_file = self.path("rsync.pid")
        slow = self.path("rsync-lento")
        with open(slow, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nfor word; do [ "$word" = -n ] && exit 0; done\n'
                    f'echo $$ > "{pid_file}"\nexec sleep 60\n')
        os.chmod(slow, 0o755)
        self.write_settings([(source, self.path("destino") + "/")], rsync=slow)
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        run = subprocess.Popen([program, "--run", "--settings", self.settings], env=environment,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: run.poll() is None and run.kill())
        deadline = time.monotonic() + 20
        while not os.path.exists(pid_file) or not open(pid_file, encoding="utf-8").read().strip():
            self.assertLess(time.monotonic(), deadline, "rsync was never started")
            time.sleep(0.05)
        with open(pid_file, encoding="utf-8") as f:
            rsync_pid = int(f.read())

        run.send_signal(signal.SIGTERM)
        output, _ = run.communicate(timeout=20)

        self.assertEqual(run.returncode, 1)
        # Cut short, the job is never told as ended.
        self.assertEqual(events(output)[-3:], [" - Tarefa1 interrompida", " - processo finalizado",
                                               " - 0 de 1 tarefa conferida"])
        # The history a user reads afterwards says the same.
        history = self.history()
        self.assertEqual([line for line in history if line], [line for line in output.splitlines()
                                                               if STAMPED.match(line)])
        self.assertEqual(events("\n".join(history))[-3:], [" - Tarefa1 interrompida", " - processo finalizado",
                                                            " - 0 de 1 tarefa conferida"])
        with self.assertRaises(ProcessLookupError):
            os.kill(rsync_pid, 0)


class LargeRunTest(CommandLineTest):
    def test_a_job_that_fails_on_200000_items_keeps_its_summary_and_the_older_history(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a"})
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        # An rsync whose look finds nothing to do, and whose run logs, as rsync does, 200,000 files it could
        # not write and its code.
        failing = self.path("rsync-cheio")
        with open(failing, "w", encoding="utf-8") as f:
            f.write(f"""#!{sys.executable}
import sys
if "-n" in sys.argv:
    # The dry run after the failed job finds every file still to copy.
    if "-i" in sys.argv:
        sys.stdout.write("".join(f">f+++++++++ origem/f{{i}}.txt\\n" for i in range(200000)))
    sys.exit(0)
log = next(word[len("--log-file="):] for word in sys.argv if word.startswith("--log-file="))
with open(log, "a") as out:
    out.write("2026/12/17 02:30:00 [222] receiving file list\\n")
    for i in range(200000):
        out.write(f'2026/12/17 02:30:01 [222] rsync: [receiver] mkstemp "{destination}origem/.f{{i}}.txt.XXXXXX" '
                  'failed: No space left on device (28)\\n')
    out.write("2026/12/17 02:30:02 [111] rsync error: some files/attrs were not transferred (see previous errors) "
              "(code 23) at main.c(1338) [sender=3.2.7]\\n")
sys.exit(23)
""")
        os.chmod(failing, 0o755)
        self.write_settings([(source, destination)], rsync=failing)
        # Last month's runs, just over the history's bound of 1 MiB.
        older = ["01/11/26 02:30:00 - execução antiga"]
        older += [f"01/11/26 02:30:00 -     linha {i:07d}" for i in range(30000)]
        with open(self.path("copia.log"), "w", encoding="utf-8") as f:
            f.write("\n".join(older) + "\n")

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 1)
        self.assertIn(" - Tarefa1 com problema: código 23, transferência parcial por causa de erro, 200.000 itens "
                      "não copiados: sem espaço no destino (200000)", events(result.stdout))
        history = self.history()
        self.assertEqual(events("\n".join(history))[-2:], [" - processo finalizado", " - 0 de 1 tarefa conferida"])
        detail = [line for line in history if line.startswith("    rsync: ")]
        self.assertEqual(len(detail), 1000)
        self.assertEqual(detail[0], '    rsync: rsync: [receiver] mkstemp "' + destination +
                         'origem/.f0.txt.XXXXXX" failed: No space left on device (28)')
        # rsync's 200,001 error lines, then the 200,000 items still pending.
        self.assertIn("    … e mais 399.001 linhas", history)
        # The older runs moved to the history's first older generation, whole.
        with open(self.path("copia.log.1"), encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), older)


def day_name(days_ago):
    return (datetime.date.today() - datetime.timedelta(days=days_ago)).isoformat()


class LixeiraTest(CommandLineTest):
    """What a run deletes or overwrites is kept in the destination's lixeira, and a restore brings it back."""

    def setUp(self):
        super().setUp()
        self.source = self.path("casa", "Documentos")
        write_tree(self.source, {"carta.txt": "versão 1", "fotos/praia.jpg": "praia", "notas.txt": "notas"})
        self.destination = self.path("copia") + "/"
        self.lixeira = os.path.join(self.destination, ".quelvano-lixeira")
        # Days the lixeira holds from earlier runs, and a folder of the user's own in it.
        write_tree(self.lixeira, {f"{day_name(31)}/Documentos/velho.txt": "31 dias",
                                  f"{day_name(30)}/Documentos/recente.txt": "30 dias", "minhas coisas/x.txt": "x"})
        self.write_settings([(self.source, self.destination)], lixeira_days=30)
        self.assertEqual(self.quelvano("--run", "--settings", self.settings).returncode, 0)

    def test_what_a_run_deletes_or_overwrites_goes_to_the_days_folder_and_old_days_go(self):
        write_tree(self.source, {"carta.txt": "versão 2"})
        later = time.time() + 10
        os.utime(os.path.join(self.source, "carta.txt"), (later, later))
        shutil.rmtree(os.path.join(self.source, "fotos"))

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(" - Tarefa1 conferida: 1 copiado, 2 apagados, 9 bytes, 2 na lixeira", events(result.stdout))
        # The run's own folder, named by the day and the time it started.
        runs = [name for name in os.listdir(self.lixeira) if re.fullmatch(rf"{day_name(0)}_\d{{6}}", name)]
        self.assertEqual(len(runs), 1, os.listdir(self.lixeira))
        self.assertEqual(read_files(self.lixeira), {
            f"{runs[0]}/Documentos/carta.txt": "versão 1", f"{runs[0]}/Documentos/fotos/praia.jpg": "praia",
            f"{day_name(30)}/Documentos/recente.txt": "30 dias", "minhas coisas/x.txt": "x"})
        backup = read_backup(self.destination)
        self.assertEqual({k: v for k, v in backup.items() if not k.startswith(".quelvano-lixeira/")},
                         {"Documentos/carta.txt": "versão 2", "Documentos/notas.txt": "notas"})

    def test_a_restore_brings_back_what_the_source_lost_and_keeps_what_is_newer(self):
        shutil.rmtree(os.path.join(self.source, "fotos"))
        write_tree(self.source, {"carta.txt": "reescrita depois da cópia", "novo.txt": "só na origem"})
        future = time.time() + 3600
        os.utime(os.path.join(self.source, "carta.txt"), (future, future))
        before = snapshot(self.destination)

        preview = self.quelvano("--restore", "1", "--dry-run", "--settings", self.settings)
        self.assertEqual(preview.returncode, 0, preview.stdout + preview.stderr)
        self.assertIn(" - Restauração da Tarefa1 (simulação): 2 itens seriam restaurados, 0 substituiriam "
                      "arquivos da origem, 1 item da origem é mais novo ou de outro tipo e fica como está",
                      events(preview.stdout))
        self.assertEqual(read_files(self.source), {"carta.txt": "reescrita depois da cópia", "notas.txt": "notas",
                                                   "novo.txt": "só na origem"})

        result = self.quelvano("--restore", "1", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(events(result.stdout)[-3:], [
            " - Restauração da Tarefa1 iniciada", " - Restauração da Tarefa1 finalizada",
            " - Restauração da Tarefa1 conferida: 2 copiados, 0 apagados, 5 bytes"])
        self.assertEqual(read_files(self.source), {"carta.txt": "reescrita depois da cópia", "notas.txt": "notas",
                                                   "novo.txt": "só na origem", "fotos/praia.jpg": "praia"})
        self.assertEqual(snapshot(self.destination), before, "the backup is only read")
        self.assertIn(" - Restauração da Tarefa1 iniciada", events("\n".join(self.history())))

    def test_a_restore_from_a_day_of_the_lixeira(self):
        result = self.quelvano("--restore", "1", "--from", day_name(30), "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(read_files(self.source), {"carta.txt": "versão 1", "fotos/praia.jpg": "praia",
                                                   "notas.txt": "notas", "recente.txt": "30 dias"})
        missing = self.quelvano("--restore", "1", "--from", "2001-01-01", "--settings", self.settings)
        self.assertEqual(missing.returncode, 1)
        self.assertIn(" - Restauração da Tarefa1 não executada: a cópia não foi encontrada em "
                      f"{self.lixeira}/2001-01-01/Documentos/", events(missing.stdout))

    def test_a_restore_into_a_relative_source_is_refused_and_writes_nothing(self):
        self.write_settings([("casa/Documentos", self.destination)], lixeira_days=30)
        os.makedirs(self.path("casa"), exist_ok=True)
        # Everything but the history, which tells the refusal.
        folders = lambda: {k: v for k, v in snapshot(self.folder).items() if k != "copia.log"}  # noqa: E731
        before = folders()

        result = self.quelvano("--restore", "1", "--settings", self.settings)

        self.assertEqual(result.returncode, 1)
        self.assertIn(" - Restauração da Tarefa1 não executada: origem não é um caminho absoluto",
                      events(result.stdout))
        self.assertEqual(folders(), before)

    def test_restore_arguments_are_checked(self):
        for arguments, told in [(["--restore", "21"], "tarefa inválida para --restore: 21 (de 1 a 20)"),
                                (["--restore", "1", "--from", "2026-13-01"], "data inválida para --from"),
                                (["--restore", "1", "--from", "2026-12-01_0230"], "data inválida para --from"),
                                (["--from", "2026-12-01"], "--from só vale com --restore"),
                                (["--restore"], "falta o número da tarefa depois de --restore"),
                                (["--run", "--restore", "1"], "--run e --restore não valem juntas")]:
            with self.subTest(arguments=arguments):
                result = self.quelvano(*arguments, "--settings", self.settings)
                self.assertEqual(result.returncode, 2)
                self.assertIn(told, result.stderr)


@unittest.skipUnless(os.geteuid() == 0, "mounting a tmpfs needs root")
class DestinationDriveTest(CommandLineTest):
    """The destination is a drive's mount point: a tmpfs mounted there by the test."""

    def mount(self, where, label):
        refusal = mount_tmpfs(self, where, name=label)
        if refusal:
            raise AssertionError(f"no tmpfs at {where}: {refusal}")

    def umount(self, where):
        umount(where)

    def filesystem_of(self, path):
        return subprocess.run(["findmnt", "-n", "-o", "SOURCE", "-T", path], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_an_unplugged_drive_or_another_one_at_its_place_gets_no_backup(self):
        source = self.path("Documentos")
        write_tree(source, {"carta.txt": "olá", "fotos/praia.jpg": "jpg"})
        drive = self.path("media", "copia")
        os.makedirs(drive)
        self.mount(drive, "copia-um")
        self.write_settings([(source, drive + "/")])

        first = self.quelvano("--run", "--settings", self.settings)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(read_backup(drive), {"Documentos/carta.txt": "olá", "Documentos/fotos/praia.jpg": "jpg"})

        # Unplugged: the mount point is an empty folder on the system disk.
        self.umount(drive)
        self.assertNotEqual(self.filesystem_of(drive), "copia-um")
        second = self.quelvano("--run", "--settings", self.settings)
        self.assertEqual(second.returncode, 1)
        # The line names the drive expected, what stands there instead (the system disk) and what to do.
        refused = [line for line in events(second.stdout) if line.startswith(
            f" - Tarefa1 não executada: o disco de destino não está presente (esperado: {drive}, tmpfs; encontrado: ")]
        self.assertEqual(len(refused), 1, second.stdout)
        self.assertTrue(refused[0].endswith("); conecte o disco esperado e execute de novo"), refused[0])
        self.assertNotIn(f"encontrado: {drive}, tmpfs", refused[0])
        self.assertEqual(os.listdir(drive), [], "the backup went onto the system disk")
        self.assertIn("Usar este disco a partir de agora?", second.stderr)

        # Another drive mounted at the same place is not the backup drive either.
        self.mount(drive, "copia-dois")
        write_tree(drive, {"outro disco.txt": "de outra pessoa"})
        third = self.quelvano("--run", "--settings", self.settings)
        self.assertEqual(third.returncode, 1)
        # Two tmpfs at one place look alike: without the marker it may as well be the folder made again.
        self.assertIn(" - Tarefa1 não executada: a pasta de destino da Tarefa1 foi recriada ou esvaziada, ou outro "
                      f"disco igual ao esperado está no lugar ({drive}, no disco {drive}, tmpfs); para copiar nela de "
                      "novo, escolha a pasta de destino outra vez na aba Trabalhos e adicione a tarefa de novo, ou "
                      "execute pela janela e responda Sim", events(third.stdout))
        self.assertEqual(read_files(drive), {"outro disco.txt": "de outra pessoa"})
        history = "\n".join(self.history())
        self.assertEqual(history.count("o disco de destino não está presente"), 1)
        self.assertEqual(history.count("foi recriada ou esvaziada"), 1)

    def mount_image(self, kind, where, label, options=(), loop=False):
        mount_image(self, kind, where, label, self.folder, options, loop)

    def run_twice_leaving_out(self, settings, drive, misfits, where, user=()):
        """Runs the job twice: each run ends well, tells the names left out once, and leaves nothing of its
        probe on the drive. Gives the names the history says were left out."""
        for run in range(2):
            result = self.quelvano("--run", "--settings", settings, user=user)
            self.assertEqual(result.returncode, 0, f"run {run + 1}: {result.stdout}{result.stderr}")
            shown = events(result.stdout)
            told = [line for line in shown if line.startswith(" - Tarefa1: ")]
            self.assertEqual(len(told), 1, shown)
            count = f"{len(misfits)} nomes não cabem" if len(misfits) > 1 else "1 nome não cabe"
            self.assertTrue(told[0].startswith(f" - Tarefa1: {count} {where}: "), told[0])
            outcome = [line for line in shown if line.startswith(" - Tarefa1 conferida: ")]
            self.assertEqual(len(outcome), 1, shown)
            self.assertTrue(outcome[0].endswith(f", {len(misfits)} nome{'s' if len(misfits) > 1 else ''} não "
                                                f"copiado{'s' if len(misfits) > 1 else ''}"), outcome[0])
            self.assertEqual(result.stderr, "", "rsync met no name it could not write")
            self.assertEqual([name for name in os.listdir(drive) if name.startswith(".quelvano-sonda")], [])
        history = self.history(settings)
        return {line[len("    não cabe: "):] for line in history if line.startswith("    não cabe: ")}

    def test_case_twins_in_any_alphabet_are_copied_once_onto_exfat(self):
        source = self.path("Documentos")
        write_tree(source, {"Évora.txt": "maiúscula", "évora.txt": "minúscula", "МИР.txt": "мир",
                            "мир.txt": "МИР", "carta.txt": "olá"})
        drive = self.path("media", "exfat")
        os.makedirs(drive)
        self.mount_image("exfat", drive, "COPIA")
        self.write_settings([(source, drive + "/")])

        left_out = self.run_twice_leaving_out(self.settings, drive, ["évora.txt", "мир.txt"], "em exFAT")

        self.assertEqual(left_out, {"évora.txt", "мир.txt"})
        # The first of each pair by bytes is kept, run after run, with its own content.
        self.assertEqual(read_backup(drive), {"Documentos/Évora.txt": "maiúscula", "Documentos/МИР.txt": "мир",
                                              "Documentos/carta.txt": "olá"})
        self.assertEqual(sorted(os.listdir(os.path.join(drive, "Documentos"))),
                         sorted(["Évora.txt", "МИР.txt", "carta.txt"]))

    def test_windows_device_names_are_left_out_where_ntfs_is_mounted_with_windows_names(self):
        source = self.path("Documentos")
        names = {"CON": "c", "aux.txt": "a", "nul": "n", "com1.txt": "m", "Lpt9.tar.gz": "l"}
        write_tree(source, {**names, "carta.txt": "olá", "console.txt": "não é CON", "com10.txt": "nem COM1"})
        cases = {"windows_names": (["-o", "windows_names"], set(names),
                                   {"carta.txt": "olá", "console.txt": "não é CON", "com10.txt": "nem COM1"}),
                 # Mounted plainly, ntfs-3g holds them all: nothing is left out.
                 "plain": ([], set(), {**names, "carta.txt": "olá", "console.txt": "não é CON",
                                       "com10.txt": "nem COM1"})}
        for mount, (options, misfits, copied) in cases.items():
            with self.subTest(mount):
                drive = self.path("media", mount)
                os.makedirs(drive)
                self.mount_image("ntfs", drive, "COPIA", options)
                settings = self.path(f"{mount}.ini")
                self.write_settings([(source, drive + "/")], where=settings)
                if misfits:
                    left_out = self.run_twice_leaving_out(settings, drive, sorted(misfits), "em NTFS")
                    self.assertEqual(left_out, misfits)
                else:
                    for run in range(2):
                        result = self.quelvano("--run", "--settings", settings)
                        self.assertEqual((result.returncode, result.stderr), (0, ""), result.stdout)
                        self.assertFalse([line for line in events(result.stdout) if "não cabe" in line])
                self.assertEqual(read_backup(drive), {f"Documentos/{name}": text for name, text in copied.items()})
                self.assertEqual([name for name in os.listdir(drive) if name.startswith(".quelvano-sonda")], [])

    def test_ntfs_that_a_normal_user_sees_as_fuseblk_is_asked_what_it_holds(self):
        # The device of a loop mount is root's alone: the user's program cannot read what filesystem it holds.
        if subprocess.run(DROP_TO_NOBODY + ["true"], capture_output=True).returncode != 0:
            self.skipTest("the program cannot run as the unprivileged user nobody here")
        os.chmod(self.folder, 0o755)
        home = self.path("casa")
        source = os.path.join(home, "Documentos")
        latin1 = os.fsdecode(b"rela\xe7\xe3o.txt")
        write_tree(source, {"carta.txt": "olá", "fotos/praia.jpg": "jpg", latin1: "l"})
        for folder, _, _ in os.walk(home):
            os.chown(folder, NOBODY, NOBODY)
        drive = self.path("media", "ntfs")
        os.makedirs(drive)
        self.mount_image("ntfs", drive, "COPIA", loop=True)
        self.assertEqual(self.filesystem_type(drive), "fuseblk")
        settings = os.path.join(home, "copia.ini")
        self.write_settings([(source, drive + "/")], where=settings)
        os.chown(settings, NOBODY, NOBODY)

        left_out = self.run_twice_leaving_out(settings, drive, [latin1], "no disco de destino", user=DROP_TO_NOBODY)

        # The drive refused the name that is not UTF-8 and kept the rest.
        self.assertEqual(left_out, {latin1})
        self.assertEqual(read_backup(drive), {"Documentos/carta.txt": "olá", "Documentos/fotos/praia.jpg": "jpg"})

    def filesystem_type(self, path):
        return subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", path], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_exfat_and_ntfs_destinations_copy_what_they_can_hold_and_tell_the_rest_once(self):
        source = self.path("Documentos")
        write_tree(source, {"carta.txt": "olá", "fotos/praia.jpg": "jpg", "colon: name?.txt": "c"})
        os.chmod(os.path.join(source, "carta.txt"), 0o600)
        os.symlink("carta.txt", os.path.join(source, "atalho"))
        latin1 = os.fsdecode(b"rela\xe7\xe3o.txt")
        with open(os.path.join(source, latin1), "w") as f:
            f.write("l")
        held = {"Documentos/carta.txt": "olá", "Documentos/fotos/praia.jpg": "jpg"}
        cases = {"exfat": ("exFAT", {"colon: name?.txt", "atalho", latin1}, held),
                 # ntfs-3g holds symlinks; Windows cannot open ":" and "?", and the driver wants UTF-8 names.
                 "ntfs": ("NTFS", {"colon: name?.txt", latin1}, {**held, "Documentos/atalho": "olá"})}
        for kind, (name, misfits, copied) in cases.items():
            with self.subTest(kind):
                drive = self.path("media", kind)
                os.makedirs(drive)
                self.mount_image(kind, drive, "COPIA")
                settings = self.path(f"{kind}.ini")
                self.write_settings([(source, drive + "/")], where=settings)
                for run in range(2):
                    result = self.quelvano("--run", "--settings", settings)
                    self.assertEqual(result.returncode, 0, f"run {run + 1}: {result.stdout}")
                    shown = events(result.stdout)
                    told = [line for line in shown if line.startswith(" - Tarefa1: ")]
                    self.assertEqual(len(told), 1, shown)
                    self.assertTrue(told[0].startswith(f" - Tarefa1: {len(misfits)} nomes não cabem em {name}: "),
                                    told[0])
                    outcome = [line for line in shown if line.startswith(" - Tarefa1 conferida: ")]
                    self.assertEqual(len(outcome), 1, shown)
                    self.assertTrue(outcome[0].endswith(f", {len(misfits)} nomes não copiados"), outcome[0])
                    self.assertEqual(result.stderr, "", "rsync met no name it could not write")
                history = self.history(settings)
                self.assertEqual({line[len("    não cabe: "):] for line in history
                                  if line.startswith("    não cabe: ")}, misfits)
                self.assertEqual(read_backup(drive), copied)
                # FUSE mounts say only "fuse" or "fuseblk": the drive's own type and label were read off it.
                with open(self.path(f"{kind}.discos"), encoding="utf-8") as state:
                    self.assertIn(f"COPIA, {kind}", state.read())

    def test_a_source_mirrored_into_the_drive_keeps_its_marker_run_after_run(self):
        source = self.path("Documentos")
        write_tree(source, {"carta.txt": "olá"})
        drive = self.path("media", "copia")
        os.makedirs(drive)
        self.mount(drive, "copia-um")
        self.write_settings([(source + "/", drive + "/")])
        for run in range(3):
            result = self.quelvano("--run", "--settings", self.settings)
            self.assertEqual(result.returncode, 0, f"run {run + 1}: {result.stdout}")
            self.assertEqual(read_backup(drive), {"carta.txt": "olá"})


class DryRunTest(CommandLineTest):
    def test_a_dry_run_changes_nothing_and_counts_what_a_run_would_do(self):
        source = self.path("origem")
        destination = self.path("destino") + "/"
        write_tree(source, {"novo.txt": "novo", "mudou.txt": "versão nova", "igual.txt": "igual",
                            "pasta nova/a.txt": "a", "lixo.tmp": "t"})
        write_tree(destination, {"origem/mudou.txt": "versão velha", "origem/apagado.txt": "x",
                                 "origem/igual.txt": "igual", "origem/pasta velha/b.txt": "b"})
        shutil.copystat(os.path.join(source, "igual.txt"), os.path.join(destination, "origem", "igual.txt"))
        self.write_settings([(source, destination)], ["*.tmp"])
        before = (snapshot(source), snapshot(destination))

        result = self.quelvano("--run", "--dry-run", "--settings", self.settings)

        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual((snapshot(source), snapshot(destination)), before)
        lines = result.stdout.splitlines()
        summary = [i for i, line in enumerate(lines) if " - Tarefa1: " in line][0]
        self.assertTrue(lines[summary].endswith(" - Tarefa1: 4 itens seriam copiados e 3 itens seriam apagados"),
                        lines[summary])
        listed = lines[summary + 1:summary + 8]
        # Deletions first; rsync lists a folder's contents before the folder itself.
        self.assertEqual(sorted(listed[:3]), ["    apagar: origem/apagado.txt", "    apagar: origem/pasta velha/",
                                              "    apagar: origem/pasta velha/b.txt"])
        # The folder itself is there already: only its times differ.
        self.assertEqual(sorted(listed[3:]), ["    copiar: origem/mudou.txt",
                                              "    copiar: origem/novo.txt", "    copiar: origem/pasta nova/",
                                              "    copiar: origem/pasta nova/a.txt"])
        self.assertEqual(events(result.stdout)[-1], " - 1 de 1 tarefa simulada")
        self.assertIn("    apagar: origem/apagado.txt", self.history())

    def test_a_dry_run_of_a_job_rsync_cannot_read_gives_one(self):
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        self.write_settings([(self.path("sumiu"), destination)])

        result = self.quelvano("--run", "--dry-run", "--settings", self.settings)

        self.assertEqual(result.returncode, 1)
        self.assertEqual(events(result.stdout), [" - Iniciando simulação: nada será alterado",
                                                 " - Tarefa1 não executada: origem não encontrada",
                                                 " - simulação finalizada", " - 0 de 1 tarefa simulada"])
        self.assertEqual(os.listdir(destination), [])


class RefusalTest(CommandLineTest):
    def test_bad_arguments_and_unusable_settings_give_two_and_run_nothing(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a"})
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        no_rsync = self.path("sem-rsync.ini")
        self.write_settings([(source, destination)], rsync=None, terminal="/usr/bin/stterm", where=no_rsync)
        no_jobs = self.path("sem-trabalhos.ini")
        self.write_settings([], where=no_jobs)
        cases = [
            (["--rnu"], "opção desconhecida: --rnu"),
            (["--dry-run"], "--dry-run só vale com --run"),
            (["--run", "--settings"], "falta o arquivo depois de --settings"),
            (["--run", "agora"], "argumento inesperado: agora"),
            (["--run", "--settings", self.path("nao-existe.ini")],
             f"não foi possível ler as configurações em {self.path('nao-existe.ini')}: No such file or directory"),
            # Something that is there but cannot be read is told with the system's reason.
            (["--run", "--settings", destination], f"não foi possível ler as configurações em {destination}: "
                                                  "Is a directory"),
            (["--run", "--settings", no_rsync], "Caminho rsync não configurado ainda"),
            (["--run", "--settings", no_jobs], "nenhum trabalho configurado"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = self.quelvano(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
        self.assertEqual(os.listdir(destination), [])

    def test_a_settings_file_held_by_another_program_is_left_alone(self):
        source = self.path("origem")
        write_tree(source, {"a.txt": "a"})
        destination = self.path("destino") + "/"
        os.makedirs(destination)
        self.write_settings([(source, destination)])
        holder = subprocess.Popen([claim_probe, self.settings], stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.terminate)
        self.assertEqual(holder.stdout.readline().strip(), "held")

        result = self.quelvano("--run", "--settings", self.settings)

        self.assertEqual(result.returncode, 2)
        why = f"as configurações em {self.settings} estão em uso por outro programa (trava: {self.settings}.lock)"
        self.assertIn(why, result.stderr)
        self.assertEqual(os.listdir(destination), [])
        # The run that never began is kept for the window's next start, and in the history.
        history = self.history()
        self.assertEqual(len(history), 1, history)
        self.assertRegex(history[0], r"^\S+ \d\d:\d\d:\d\d - Execução sem janela não iniciada: ")
        self.assertTrue(history[0].endswith(why), history[0])
        with open(self.path("copia.tarefas"), encoding="utf-8") as f:
            state = f.read()
        self.assertIn("\ntentadas=0\n", state)
        self.assertIn(f"\nproblema1={why}\n", state)

        # A dry run is only a look: it keeps nothing.
        os.remove(self.path("copia.log"))
        os.remove(self.path("copia.tarefas"))
        self.assertEqual(self.quelvano("--run", "--dry-run", "--settings", self.settings).returncode, 2)
        self.assertFalse(os.path.exists(self.path("copia.log")))
        self.assertFalse(os.path.exists(self.path("copia.tarefas")))

    def test_the_window_without_a_display_says_so_in_one_line_and_gives_two(self):
        cases = {"no display, Qt's own choice of platform": {},
                 "no display, X asked for": {"QT_QPA_PLATFORM": "xcb"},
                 "a display nobody serves": {"QT_QPA_PLATFORM": "xcb", "DISPLAY": ":97"}}
        for name, variables in cases.items():
            with self.subTest(name):
                environment = {k: v for k, v in os.environ.items()
                               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
                environment.update(variables, HOME=self.folder)
                started = subprocess.run([program], env=environment, stdin=subprocess.DEVNULL,
                                         capture_output=True, text=True, timeout=60, cwd=self.folder)
                self.assertEqual(started.returncode, 2, started.stderr)
                self.assertEqual(started.stdout, "")
                self.assertEqual(started.stderr, "quelvano: não há tela onde abrir a janela; para sincronizar sem "
                                                 "janela, use: quelvano --run\n")

    def test_help_and_version_answer_without_a_display(self):
        version = self.quelvano("--version")
        self.assertEqual((version.returncode, version.stdout), (0, "quelvano 1.0.0.5\n"))
        help_text = self.quelvano("--help")
        self.assertEqual(help_text.returncode, 0)
        self.assertTrue(help_text.stdout.startswith("Uso: quelvano"))
        self.assertIn("  2  argumentos inválidos", help_text.stdout)


def main(module=None):
    """Runs the tests of `module` (this file's by default)."""
    global program, claim_probe
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--claim-probe", required=True, help="holds a settings file as the program does")
    parser.add_argument("tests", nargs="*", help="test classes or methods of this file; all by default")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    claim_probe = os.path.abspath(args.claim_probe)
    return run_tests(module or sys.modules[__name__], args.tests)

if __name__ == "__main__":
    sys.exit(main())
