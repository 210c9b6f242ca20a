#!/usr/bin/env python3
"""The lixeira turned on with the pointer, a run that deletes a file keeping it in the day's folder, and
the job's copy brought back through "Restaurar…": refused first, then accepted. Read back from the
window's boxes and log, the folders on disk and the settings file. Exits 77 (skipped) only when Xvfb or
the terminal cannot run."""

import datetime
import os
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_e2e import PATTERNS, read_tree, settings_text  # noqa: E402
from run_outcomes import OutcomeTestBase, snapshot  # noqa: E402

KEEP = "Guardar o que a sincronização apagar ou substituir"


class LixeiraWindowTest(OutcomeTestBase):
    def shown_box(self, start):
        return wait_until(lambda: self.shown_box_now(start), 20, f"a box telling {start!r}")

    def restore_by_pointer(self, questions, line):
        """Chooses "Restaurar…" on the job's row, answers each question as it shows, then waits for the line."""
        w = self.window
        w.click(w.find("page tab", "Trabalhos"))
        cell = w.find("table cell", self.good_source)
        w.click(cell)
        w.choose_from_menu(w.open_popup_menu(cell), "Restaurar…")
        with self.program_output_on_failure():
            for question, answer in questions:
                self.assertEqual(self.shown_box("Restaurar"), [question])
                w.click(w.find("push button", answer))
                wait_until(lambda: question not in self.shown_box_now("Restaurar"), 10, "the box to close")
            wait_until(lambda: line in self.log_text(), 30,
                       lambda: f"the line {line!r}; the log reads:\n" + self.log_text())

    def shown_box_now(self, start):
        w = self.window
        return [label.name for label in w.find_all("label") if label.name.startswith(start) and w.showing(label)]

    def log_text(self):
        return self.window.text(self.window.find("text", "Registro de Atividades"))

    def test_what_a_run_deletes_is_kept_and_a_restore_brings_it_back_after_a_yes(self):
        jobs = [(self.good_source, self.good_destination)]
        w = self.start_program(settings_text("01/01/00", self.terminal, jobs, 1, PATTERNS))

        # Turned on, and kept a week, with the pointer and the keys.
        w.click(w.find("page tab", "Configurações"))
        keep = w.find("check box", KEEP)
        w.click(keep)
        wait_until(lambda: w.checked(keep), 5, "the box to be ticked")
        days = w.find("text", "Dias na lixeira")
        self.assertEqual(w.text(days), "30")
        w.click(days)
        for key in ("ctrl+a", "7", "Tab"):
            w.key(key)
        wait_until(lambda: w.text(days) == "7", 5, "the days to read 7")

        w.click(w.find("page tab", "Sincronismo"))
        self.run_by_pointer()
        os.remove(os.path.join(self.good_source, "fotos", "praia.jpg"))
        lines = self.run_by_pointer()
        self.assertIn(" - Tarefa1 conferida: 0 copiados, 1 apagado, 0 bytes, 1 na lixeira",
                      [line[line.find(" - "):] for line in lines])
        today = datetime.date.today().isoformat()
        lixeira = os.path.join(self.good_destination, ".quelvano-lixeira")
        # The run's own folder, named by the day and the time it started.
        (run,) = os.listdir(lixeira)
        self.assertRegex(run, rf"^{today}_\d{{6}}$")
        self.assertEqual(read_tree(lixeira), {f"{run}/": None, f"{run}/Documentos/": None,
                                              f"{run}/Documentos/fotos/": None,
                                              f"{run}/Documentos/fotos/praia.jpg": "jpg"})
        shown = f"{today} {run[11:13]}:{run[13:15]}:{run[15:17]}"

        # The letter is then lost in the source. From the mirror, "Não" at what would come back changes
        # nothing; from the day's folder of the lixeira, "Sim" brings the photo back, and not the letter.
        os.remove(os.path.join(self.good_source, "carta.txt"))
        before = snapshot(self.good_source), snapshot(self.good_destination)
        self.restore_by_pointer([
            ("Restaurar a cópia atual da Tarefa1? Não: escolher a execução guardada na lixeira.", "Sim"),
            (f"Restaurar a Tarefa1 de {self.good_destination}Documentos/ em {self.good_source}/? 1 item seria "
             "restaurado, 0 substituiriam arquivos da origem. Nada será apagado na origem.", "Não")],
            " - Restauração da Tarefa1 cancelada: nada foi alterado")
        self.assertEqual((snapshot(self.good_source), snapshot(self.good_destination)), before)
        self.restore_by_pointer([
            ("Restaurar a cópia atual da Tarefa1? Não: escolher a execução guardada na lixeira.", "Não"),
            (f"Restaurar o que a execução de {shown} apagou ou substituiu na Tarefa1?", "Sim"),
            (f"Restaurar a Tarefa1 de {lixeira}/{run}/Documentos/ em {self.good_source}/? 1 item seria "
             "restaurado, 0 substituiriam arquivos da origem. Nada será apagado na origem.", "Sim")],
            " - Restauração da Tarefa1 conferida: 1 copiado, 0 apagados, 3 bytes")
        self.assertEqual(read_tree(self.good_source), {"fotos/": None, "fotos/praia.jpg": "jpg",
                                                       "rascunho.tmp": "excluded"})
        self.assertEqual(self.terminal_starts()[-1], "Restauração - Aguarde (Tarefa1)")

        settings, _ = self.close_and_read_settings()
        self.assertIn(b"\nlixeira=1\nlixeiradias=7\n", settings)


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
