#!/usr/bin/env python3
"""Job rows whose folders are named awkwardly, run by the pointer in the real window with a real terminal
and rsync: a source or destination reached through a link, a destination inside its source, a relative
path. Each is read back in the destination and the folders beside it. Exits 77 (skipped) only when Xvfb or
the terminal cannot run."""

import os
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from run_e2e import PATTERNS, Prefix, read_backup, settings_text, short_date, write_tree  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_outcomes import SUMMARY, TITLE, OutcomeTestBase, snapshot  # noqa: E402


class JobPathTest(OutcomeTestBase):
    def test_links_are_followed_and_a_destination_inside_its_source_is_refused(self):
        # ~/Docs is a link to the disk that holds the documents; last week's backup holds a real Docs/.
        write_tree(self.path("dados", "docs"), {"carta.txt": "nova", "sub/b.txt": "b"})
        os.makedirs(self.path("casa"))
        linked_source = self.path("casa", "Docs")
        os.symlink(self.path("dados", "docs"), linked_source)
        backup = self.path("backup") + "/"
        write_tree(backup, {"Docs/carta.txt": "velha", "Docs/apagado.txt": "x", "outro-backup/y.txt": "y"})
        # The destination is a link to the backup disk's folder.
        write_tree(self.path("disco", "copias"), {"vizinho.txt": "fica"})
        linked_destination = self.path("copias")
        os.symlink(self.path("disco", "copias"), linked_destination)
        # A destination inside its source, and a relative one, with neighbours that must stay as they are.
        write_tree(self.path("s"), {"a.txt": "a", "bak/": None})
        inside = snapshot(self.path("s"))
        os.makedirs(self.path("programa", "-backup"))

        jobs = [(linked_source, backup), (self.good_source, linked_destination + "/"),
                (self.path("s"), self.path("s", "bak") + "/"), (self.good_source, "-backup")]
        self.start_program(settings_text("01/01/00", self.terminal, jobs, len(jobs), PATTERNS))
        dates = {short_date()}
        lines = self.run_by_pointer()
        dates.add(short_date())

        self.assert_log(lines, [" - Iniando processo de sincronismo", "",
                                " - Tarefa1 iniciada", " - Tarefa1 finalizada", Prefix(" - Tarefa1 conferida: "),
                                " - Tarefa2 iniciada", " - Tarefa2 finalizada", Prefix(" - Tarefa2 conferida: "),
                                " - Tarefa3 não executada: o destino fica dentro da origem; escolha um destino fora dela",
                                " - Tarefa4 não executada: destino não é um caminho absoluto",
                                " - processo finalizado", " - 2 de 4 tarefas conferidas", ""], dates)
        self.assertEqual(self.terminal_starts(), [TITLE % 1, TITLE % 2])
        with self.subTest(case="linked source"):
            # The folder picked is what is tied to its drive; Docs/ inside it is rsync's to make.
            self.assertEqual(read_backup(backup), {"Docs/": None, "Docs/carta.txt": "nova", "Docs/sub/": None,
                                                 "Docs/sub/b.txt": "b", "outro-backup/": None,
                                                 "outro-backup/y.txt": "y"})
            self.assertFalse(os.path.islink(os.path.join(backup, "Docs")))
        with self.subTest(case="linked destination"):
            self.assertTrue(os.path.islink(linked_destination))
            self.assertEqual(read_backup(self.path("disco", "copias")), {
                "vizinho.txt": "fica", "Documentos/": None, "Documentos/carta.txt": "olá",
                "Documentos/fotos/": None, "Documentos/fotos/praia.jpg": "jpg"})
        with self.subTest(case="destination inside the source"):
            self.assertEqual(snapshot(self.path("s")), inside)
        with self.subTest(case="relative destination"):
            self.assertEqual(os.listdir(self.path("programa", "-backup")), [])


class RemovedRowTest(OutcomeTestBase):
    def test_a_job_whose_row_is_removed_while_it_runs_is_checked_with_the_folders_it_started_with(self):
        # The terminal waits for the test's word before it runs rsync, so the row can go meanwhile.
        go = self.path("pode ir")
        with open(self.terminal, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$2" >> "%s"\nwhile [ ! -e "%s" ]; do sleep 0.1; done\n'
                    'exec %s "$@"\n' % (self.starts, go, run_e2e.TERMINAL))
        w = self.start_program(settings_text("01/01/00", self.terminal, [(self.good_source, self.good_destination)],
                                             1, PATTERNS))
        dates = {short_date()}
        log = w.find("text", "Registro de Atividades")
        w.click(w.find("push button", "Sincronizar Agora"))
        wait_until(lambda: self.terminal_starts() == [TITLE % 1], 20, "the job's terminal to start")

        w.click(w.find("page tab", "Trabalhos"))
        w.click(w.find("table cell", "Tarefa1"))
        w.choose_from_menu(w.open_popup_menu(w.find("table cell", "Tarefa1")), "Remover Trabalho")
        grid = w.find("table", "Trabalhos Existentes").queryTable()
        wait_until(lambda: all(grid.getAccessibleAt(1, c).name == "" for c in range(3)), 5,
                   "row 1 of the job table to be emptied by 'Remover Trabalho'")
        open(go, "w").close()
        w.click(w.find("page tab", "Sincronismo"))
        with self.program_output_on_failure():
            wait_until(lambda: SUMMARY.search(w.text(log)), 30,
                       lambda: "the run to end with its summary; the log reads:\n" + w.text(log))
        dates.add(short_date())

        self.assert_log(w.text(log).split("\n"), [" - Iniando processo de sincronismo", "",
                                                  " - Tarefa1 iniciada", " - Tarefa1 finalizada",
                                                  Prefix(" - Tarefa1 conferida: "), " - processo finalizado",
                                                  " - 1 de 1 tarefa conferida", ""], dates)
        self.assert_good_copy()


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
