#!/usr/bin/env python3
"""What a run clicked with the pointer leaves behind for each kind of job: a good copy, an empty source
over last week's backup, a missing source, a destination that cannot be written. Each is read back from
the window's log, the history file beside the program, the folders on disk and the log's colour on
screen. Exits 77 (skipped) only when Xvfb or the terminal cannot run."""

import os
import re
import subprocess
import sys
import unittest

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from quelvano_mounts import mount_tmpfs  # noqa: E402
from quelvano_trees import snapshot  # noqa: E402
from run_e2e import (PATTERNS, TERMINAL, Prefix, ProgramTest, read_backup, read_tree, settings_text, short_date,  # noqa: E402
                     write_tree)

AQUA = (0, 255, 255)
LIGHT_RED = (255, 160, 160)
TITLE = "Sincronismo Iniciado - Aguarde (Tarefa%d)"
# The log's colour fills more than this share of its box; its lines of text cover some of the rest.
MOSTLY = 0.6
# rsync's error lines, and after a failed job what its dry run found still to copy.
DETAIL = re.compile(r"^    (rsync|pendente): ")
# The run's last line of text, and the empty line after it.
SUMMARY = re.compile(r" - \d+ de \d+ tarefas? conferidas?\n$")


class OutcomeTestBase(ProgramTest):
    """A copy of the program whose terminal notes each job it starts, and the run clicked with the pointer."""

    def setUp(self):
        super().setUp()
        # The terminal is the real one; a note of each start shows which jobs reached it.
        self.starts = self.path("terminais.txt")
        self.terminal = self.path("terminal")
        with open(self.terminal, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$2" >> "%s"\nexec %s "$@"\n' % (self.starts, TERMINAL))
        os.chmod(self.terminal, 0o755)
        # A good job: a folder of files into an empty destination.
        self.good_source = self.path("origem", "Documentos")
        self.good_destination = self.path("destino novo") + "/"
        write_tree(self.good_source,
                   {"carta.txt": "olá", "fotos/praia.jpg": "jpg", "rascunho.tmp": "excluded"})
        os.makedirs(self.good_destination)

    def terminal_starts(self):
        if not os.path.exists(self.starts):
            return []
        with open(self.starts, encoding="utf-8") as f:
            return f.read().splitlines()

    def history(self):
        path = os.path.join(self.app_dir, "quelvano.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return f.read().split("\n")[:-1]

    def run_by_pointer(self):
        """Clicks "Sincronizar Agora" at its place and returns the log's lines once the run has ended."""
        w = self.window
        log = w.find("text", "Registro de Atividades")
        w.click(w.find("push button", "Sincronizar Agora"))
        with self.program_output_on_failure():
            wait_until(lambda: SUMMARY.search(w.text(log)), 30,
                       lambda: "the run to end with its summary; the log reads:\n" + w.text(log))
        return w.text(log).split("\n")

    def assert_log_colour(self, shown, not_shown):
        w = self.window
        box = w.box(w.find("text", "Registro de Atividades"))
        wait_until(lambda: w.share_of_colour(box, shown) > MOSTLY, 5,
                   lambda: f"the log to show {shown} on screen; it shows it on "
                           f"{w.share_of_colour(box, shown):.0%} of its box")
        self.assertEqual(w.share_of_colour(box, not_shown), 0, f"{not_shown} on the log")

    def assert_good_copy(self):
        self.assertEqual(read_backup(self.good_destination), {
            "Documentos/": None,
            "Documentos/carta.txt": "olá",
            "Documentos/fotos/": None,
            "Documentos/fotos/praia.jpg": "jpg",
        })


class JobOutcomeTest(OutcomeTestBase):
    def test_a_good_copy_checks_out_and_turns_the_log_aqua(self):
        jobs = [(self.good_source, self.good_destination)]
        self.start_program(settings_text("01/01/00", self.terminal, jobs, 1, PATTERNS))
        dates = {short_date()}
        lines = self.run_by_pointer()
        dates.add(short_date())

        self.assert_log(lines, [" - Iniando processo de sincronismo", "",
                                  " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                                  " - Tarefa1 conferida: 4 copiados, 0 apagados, 7 bytes",
                                  " - processo finalizado", " - 1 de 1 tarefa conferida", ""], dates)
        wait_until(lambda: len(self.history()) >= len(lines), 5, "the history file to hold the run")
        self.assertEqual(self.history(), lines, "the history file beside the program")
        self.assertEqual(self.terminal_starts(), [TITLE % 1])
        self.assert_good_copy()
        self.assert_log_colour(AQUA, LIGHT_RED)

    def test_simulating_a_job_tells_what_a_run_would_do_and_changes_nothing(self):
        write_tree(self.good_destination, {"Documentos/velho.txt": "gone from the source"})
        before = (snapshot(self.good_source), snapshot(self.good_destination))
        jobs = [(self.good_source, self.good_destination)]
        w = self.start_program(settings_text("01/01/00", self.terminal, jobs, 1, PATTERNS))

        w.click(w.find("page tab", "Trabalhos"))
        cell = w.find("table cell", self.good_source)
        w.click(cell)
        w.choose_from_menu(w.open_popup_menu(cell), "Simular")
        shown = wait_until(lambda: [label.name for label in w.find_all("label")
                                    if label.name.startswith("Simulação") and w.showing(label)],
                           20, "the box of the simulation")
        self.assertEqual(shown, ["Simulação da Tarefa1: 3 itens seriam copiados e 1 item seria apagado\n"
                                 "apagar: Documentos/velho.txt\n"
                                 "copiar: Documentos/carta.txt\ncopiar: Documentos/fotos/\n"
                                 "copiar: Documentos/fotos/praia.jpg"])
        w.key("Return")
        wait_until(lambda: not any(label.name.startswith("Simulação") and w.showing(label)
                                   for label in w.find_all("label")), 5, "the box to close")

        self.assertEqual((snapshot(self.good_source), snapshot(self.good_destination)), before,
                         "a simulation leaves both folders as they were")
        self.assertEqual(self.terminal_starts(), [], "a simulation starts no terminal")

    def test_refused_and_unwritable_jobs_leave_their_folders_and_turn_the_log_light_red(self):
        # An empty mount point where a drive was, over the backup a run made of it last week.
        unplugged = self.path("media", "HD externo")
        backup = self.path("backup semanal") + "/"
        os.makedirs(unplugged)
        write_tree(backup, {"HD externo/fotos/2021/c.jpg": "\xff\xd8 jpeg c",
                            "HD externo/fotos/2021/d.jpg": "d",
                            "HD externo/notas.txt": "semana passada", "HD externo/vazia/": None})
        # A source that is not there at all.
        missing = self.path("media", "Pen drive")
        kept = self.path("cópia do pen drive") + "/"
        write_tree(kept, {"Pen drive/lista.txt": "antiga"})
        before = {backup: snapshot(backup), kept: snapshot(kept)}
        jobs = [(self.good_source, self.good_destination), (unplugged, backup), (missing, kept)]

        # A destination mounted read-only: rsync is refused every write there.
        readonly_source = self.path("origem", "Planilhas")
        readonly = self.path("somente leitura")
        write_tree(readonly_source, {"a.txt": "a", "sub/b.txt": "b"})
        os.makedirs(readonly)
        mounted = self.mount_read_only(readonly)
        if mounted:
            jobs.append((readonly_source, readonly + "/"))

        self.start_program(settings_text("01/01/00", self.terminal, jobs, len(jobs), PATTERNS))
        expected = [" - Iniando processo de sincronismo", "",
                    " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                    " - Tarefa1 conferida: 4 copiados, 0 apagados, 7 bytes",
                    " - Tarefa2 não executada: origem vazia, destino preservado",
                    " - Tarefa3 não executada: origem não encontrada"]
        if mounted:
            # A read-only drive cannot hold the marker that ties it, and the log says so.
            expected += [" - Tarefa4 iniciada", " - Tarefa4: não foi possível registrar o disco de destino",
                         " - Tarefa4 finalizada", Prefix(" - Tarefa4 com problema: ")]
        expected += [" - processo finalizado", " - 1 de %d tarefas conferidas" % len(jobs), ""]
        dates = {short_date()}
        lines = self.run_by_pointer()
        dates.add(short_date())

        self.assert_log(lines, expected, dates)
        closing = lines[-3:]  # "processo finalizado", the summary and an empty line
        wait_until(lambda: len(self.history()) >= len(lines) and self.history()[-3:] == closing, 5,
                   lambda: "the history file to hold the run; it holds:\n" + "\n".join(self.history()))
        history = self.history()
        self.assertEqual(self.terminal_starts(), [TITLE % 1] + ([TITLE % 4] if mounted else []),
                         "the jobs that reached the terminal")

        with self.subTest(case="good copy"):
            self.assert_good_copy()
        with self.subTest(case="empty source"):
            self.assertEqual(snapshot(backup), before[backup], "last week's backup")
            self.assertEqual(os.listdir(unplugged), [], "the empty source")
        with self.subTest(case="missing source"):
            self.assertEqual(snapshot(kept), before[kept], "the missing source's destination")
            self.assertFalse(os.path.exists(missing), "the missing source")
        with self.subTest(case="read-only destination"):
            if not mounted:
                self.skipTest(f"no read-only mount here: {self.mount_refusal}")
            self.assertEqual(read_tree(readonly), {}, "the read-only destination")
            problem = expected.index(Prefix(" - Tarefa4 com problema: "))
            self.assertNotIn("conferida", lines[problem])
            # The history holds what the window shows, and what went wrong in detail right after the problem.
            extra = len(history) - len(lines)
            self.assertGreater(extra, 0, "detail lines in the history:\n" + "\n".join(history))
            self.assertEqual(history[:problem + 1] + history[problem + 1 + extra:], lines)
            found = history[problem + 1:problem + 1 + extra]
            self.assertEqual([d for d in found if not DETAIL.match(d)], [], "detail lines: %r" % found)
            # rsync's own code and reason, in the window, and every item it did not write (Planilhas/, a.txt,
            # sub/, sub/b.txt), though rsync stopped at the first folder; its error lines in full in the history.
            self.assertRegex(lines[problem], r" - Tarefa4 com problema: código 23, transferência parcial por causa "
                                             r"de erro, 4 itens não copiados: destino somente leitura \(\d+\)$")
            self.assertTrue(any(d.startswith("    rsync: rsync: ") and d.endswith(": Read-only file system (30)")
                                for d in found), "detail lines: %r" % found)
            self.assertTrue(any(d.startswith("    rsync: rsync error: ") and "(code 23)" in d for d in found),
                            "detail lines: %r" % found)
        if not mounted:
            self.assertEqual(history, lines, "the history file beside the program")

        self.assert_log_colour(LIGHT_RED, AQUA)

    def mount_read_only(self, folder):
        """Mounts an empty read-only file system on the folder, unmounted when the test ends; False (and
        mount_refusal says why) when this machine does not allow it."""
        self.mount_refusal = mount_tmpfs(self, folder, options="ro,size=1m")
        return self.mount_refusal is None



class MassDeletionTest(OutcomeTestBase):
    """A source folder that holds 1 file while its backup holds 200: a wrong or half-synced folder."""

    def setUp(self):
        super().setUp()
        self.source = self.path("origem", "fotos")
        self.backup = self.path("copia") + "/"
        write_tree(self.source, {"nova.jpg": "nova"})
        write_tree(self.backup, {"fotos/foto%03d.jpg" % i: "foto %d" % i for i in range(200)})
        self.before = snapshot(self.backup)
        self.question = ("A Tarefa1 apagaria 200 de 200 itens em %sfotos. Executar mesmo assim?" % self.backup)
        self.settings_bytes = settings_text("01/01/00", self.terminal, [(self.source, self.backup)], 1, PATTERNS)

    def answer_by_pointer(self, answer):
        """Clicks "Sincronizar Agora", then the answer in the question box; returns the log once the run ended."""
        w = self.start_program(self.settings_bytes)
        log = w.find("text", "Registro de Atividades")
        w.click(w.find("push button", "Sincronizar Agora"))
        with self.program_output_on_failure():
            shown = wait_until(lambda: [label.name for label in w.find_all("label")
                                        if label.name.startswith("A Tarefa1") and w.showing(label)],
                               30, "the question before the job")
            self.assertEqual(shown, [self.question])
            w.click(w.find("push button", answer))
            wait_until(lambda: SUMMARY.search(w.text(log)), 60,
                       lambda: "the run to end with its summary; the log reads:\n" + w.text(log))
        return w.text(log).split("\n")

    def test_nao_keeps_all_200_items(self):
        lines = self.answer_by_pointer("Não")
        self.assert_log(lines, [" - Iniando processo de sincronismo", "",
                                " - Tarefa1 não executada: apagaria 200 de 200 itens do destino",
                                " - processo finalizado", " - 0 de 1 tarefa conferida", ""], {short_date()})
        self.assertEqual(snapshot(self.backup), self.before, "the backup")
        self.assertEqual(self.terminal_starts(), [], "no terminal was started")
        self.assert_log_colour(LIGHT_RED, AQUA)

    def test_sim_runs_the_job_and_deletes_them(self):
        lines = self.answer_by_pointer("Sim")
        self.assertIn(" - Tarefa1 iniciada", [line[line.find(" - "):] for line in lines])
        self.assertEqual(read_backup(self.backup), {"fotos/": None, "fotos/nova.jpg": "nova"})
        self.assertEqual(self.terminal_starts(), [TITLE % 1])

    def test_an_unattended_run_keeps_them_and_ends_with_status_1(self):
        with open(self.settings, "wb") as f:
            f.write(self.settings_bytes)
        done = subprocess.run([self.program, "--run", "--settings", self.settings], capture_output=True,
                              timeout=60, env=dict(os.environ, LC_ALL=run_e2e.LOCALE, LANG=run_e2e.LOCALE))
        out = done.stdout.decode("utf-8").split("\n")[:-1]
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assert_log(out, [" - Iniando processo de sincronismo", "",
                              " - Tarefa1 não executada: apagaria 200 de 200 itens do destino",
                              " - processo finalizado", " - 0 de 1 tarefa conferida", ""], {short_date()})
        self.assertEqual(snapshot(self.backup), self.before, "the backup")


class ClosedTerminalTest(OutcomeTestBase):
    """A slow job: its progress in the status line, then the user closes its terminal while rsync copies."""

    def test_a_terminal_closed_mid_copy_is_told_as_interrupted(self):
        source = self.path("origem", "grande")
        destination = self.path("destino") + "/"
        os.makedirs(source)
        os.makedirs(destination)
        with open(os.path.join(source, "arquivo.bin"), "wb") as f:
            f.write(os.urandom(4 * 1024 * 1024))
        # The real rsync, slowed down so that the copy is still under way when the terminal goes.
        slow = self.path("rsync-lento")
        with open(slow, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nexec %s --bwlimit=200 "$@"\n' % run_e2e.RSYNC)
        os.chmod(slow, 0o755)
        settings = settings_text("01/01/00", self.terminal, [(source, destination)], 1, PATTERNS)
        w = self.start_program(settings.replace(("rsyncpath=" + run_e2e.RSYNC).encode(),
                                                ("rsyncpath=" + slow).encode()))
        log = w.find("text", "Registro de Atividades")
        w.click(w.find("push button", "Sincronizar Agora"))

        def copying():
            found = subprocess.run(["xdotool", "search", "--name", r"Aguarde \(Tarefa1\)"], capture_output=True, text=True,
                                   timeout=10)
            folder = os.path.join(destination, "grande")
            partial = os.listdir(folder) if os.path.isdir(folder) else []
            return found.stdout.split() if found.returncode == 0 and partial else None

        with self.program_output_on_failure():
            terminal = wait_until(copying, 30, "the terminal to copy")
            self.assertIn("Tarefa1 iniciada", w.text(log))
            # The status line follows what rsync has done so far, at least once a second.
            status = w.find("status bar", "Barra de status")
            progress = re.compile(r"^Tarefa 1 de 1: [\d.]+ ite(m|ns), [\d.,]+ (bytes?|KB|MB)$")
            # Bounds well inside the copy's 20 s, and loose enough for a machine under load.
            first = wait_until(lambda: progress.match(status.description) and status.description, 15,
                               lambda: "progress in the status line; it reads %r" % status.description)
            later = wait_until(lambda: status.description != first and status.description, 15,
                               lambda: "the progress to change from %r" % first)
            self.assertRegex(later, progress)
            subprocess.run(["xdotool", "windowkill", terminal[0]], check=True, timeout=10)
            wait_until(lambda: SUMMARY.search(w.text(log)), 30,
                       lambda: "the run to end with its summary; the log reads:\n" + w.text(log))
        lines = w.text(log).split("\n")
        self.assert_log(lines, [" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada",
                                " - Tarefa1 interrompida", " - processo finalizado", " - 0 de 1 tarefa conferida",
                                ""], {short_date()})
        self.assertFalse(os.path.exists(os.path.join(destination, "grande", "arquivo.bin")), "a whole copy")
        self.assert_log_colour(LIGHT_RED, AQUA)


class Cp1252NamesTest(OutcomeTestBase):
    """A settings file carried over from the Windows program: a folder name and a pattern in cp1252."""

    def test_names_that_are_not_utf8_reach_rsync_and_the_disk_byte_for_byte(self):
        root = self.path().encode()
        source = root + b"/origem/Rela\xe7\xe3o"
        destination = root + b"/c\xf3pia/"
        os.makedirs(source + b"/sub")
        os.makedirs(destination)
        for name, data in ((b"a\xe7\xe3o.txt", b"1"), (b"sub/b.txt", b"2"), (b"rascunho.\xe9", b"excluded")):
            with open(source + b"/" + name, "wb") as f:
                f.write(data)
        settings = settings_text("01/01/00", self.terminal, [("SOURCE", "DESTINATION")], 1, ["*.tmp"])
        settings = (settings.replace(b"SOURCE", source).replace(b"DESTINATION", destination)
                    .replace(b"excludeexp0=*.tmp", b"excludeexp0=*.\xe9"))
        w = self.start_program(settings)

        w.click(w.find("page tab", "Trabalhos"))
        w.find("table cell", (source.decode("cp1252")))
        w.click(w.find("page tab", "Sincronismo"))
        lines = self.run_by_pointer()

        self.assertTrue(any(line.endswith(" - Tarefa1 conferida: 4 copiados, 0 apagados, 2 bytes")
                            for line in lines), lines)
        copied = sorted(os.path.relpath(os.path.join(d, n), destination)
                        for d, folders, files in os.walk(destination) for n in folders + files)
        # The destination that checked out is tied to its drive by a marker, also under a name that is not UTF-8.
        self.assertEqual(copied, sorted([b".quelvano-disco", b"Rela\xe7\xe3o", b"Rela\xe7\xe3o/a\xe7\xe3o.txt",
                                         b"Rela\xe7\xe3o/sub", b"Rela\xe7\xe3o/sub/b.txt"]))


@unittest.skipUnless(os.geteuid() == 0, "mounting a tmpfs needs root")
class DestinationDriveTest(OutcomeTestBase):
    """The destination is a drive's mount point; the test mounts one tmpfs there, then another in its place."""

    def mount(self, where, name):
        refusal = mount_tmpfs(self, where, name=name)
        if refusal:
            raise AssertionError(f"no tmpfs at {where}: {refusal}")

    def answer_drive_question(self, button):
        """Waits for the question about another drive and clicks its button at the button's place."""
        w = self.window

        def questions():
            boxes = (w.app.getChildAtIndex(i) for i in range(w.app.childCount))
            return [box for box in boxes if box is not None and box.getRoleName() == "alert" and w.showing(box)
                    and any(name.startswith(("O destino da Tarefa1 está em outro disco",
                                             "A pasta de destino da Tarefa1"))
                            for name in w.names_within(box))]
        question = wait_until(questions, 20, "the question about another drive")[0]
        w.click(w.find("push button", button, within=question))

    def test_another_drive_at_the_destination_is_refused_until_the_user_takes_it(self):
        drive = self.path("media", "copia")
        os.makedirs(drive)
        self.mount(drive, "copia-um")
        w = self.start_program(settings_text("01/01/00", self.terminal, [(self.good_source, drive + "/")], 1,
                                              PATTERNS))
        log = w.find("text", "Registro de Atividades")
        self.assertIn(" - Tarefa1 conferida", "\n".join(self.run_by_pointer()))

        subprocess.run(["umount", drive], check=True, timeout=10)
        self.mount(drive, "copia-dois")
        w.click(w.find("push button", "Sincronizar Agora"))
        self.answer_drive_question("Não")
        wait_until(lambda: w.text(log).count("processo finalizado") == 2, 20, "the second run's end")
        # Two tmpfs at one place look alike: without the marker it may as well be the folder made again.
        self.assertIn(" - Tarefa1 não executada: a pasta de destino da Tarefa1 foi recriada ou esvaziada, ou outro "
                      f"disco igual ao esperado está no lugar ({drive}, no disco {drive}, tmpfs)", w.text(log))
        self.assertEqual(os.listdir(drive), [], "the other drive was written to")

        w.click(w.find("push button", "Sincronizar Agora"))
        self.answer_drive_question("Sim")
        wait_until(lambda: w.text(log).count("processo finalizado") == 3, 30, "the third run's end")
        self.assertTrue(w.text(log).rstrip("\n").endswith(" - 1 de 1 tarefa conferida"), w.text(log))
        self.assertEqual(read_backup(drive), {"Documentos/": None, "Documentos/carta.txt": "olá",
                                              "Documentos/fotos/": None, "Documentos/fotos/praia.jpg": "jpg"})
        self.assertEqual(self.terminal_starts(), [TITLE % 1, TITLE % 1], "the refused run reached the terminal")


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
