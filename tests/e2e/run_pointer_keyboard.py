#!/usr/bin/env python3
"""The built program driven as a person drives it: the pointer at each control's place on the screen and
the keys, read back from the screen's pixels, the accessibility interface and the folders on disk. A click
lands on whatever lies on top at a control's place, so a covered control fails its test. Exits 77 (skipped)
only when Xvfb or the terminal cannot run."""

import os
import subprocess
import sys
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_e2e import (CAPTION, PATTERNS, RSYNC, TERMINAL, Prefix, ProgramTest, read_backup,  # noqa: E402
                     settings_text, short_date, write_tree)

AQUA = (0, 255, 255)
SHUTDOWN = "Desligar o computador ao término do processo"
TAB_BAR = ("page tab list", None)
# Each tab's controls in reading order, as Tab visits them after the tab bar.
TAB_CONTROLS = {
    "Sincronismo": [("check box", SHUTDOWN), ("check box", "Modo silencioso"),
                    ("push button", "Sincronizar Agora"), ("text", "Registro de Atividades")],
    "Trabalhos": [("text", "Fonte"), ("text", "Destino"), ("push button", "Adicionar Trabalho"),
                  ("push button", "Pasta em outra máquina"), ("table", "Trabalhos Existentes")],
    "Configurações": [("text", "rsync.exe"), ("text", "mintty.exe"), ("list", "Expressões de Exclusão"),
                      ("text", "Nova expressão de exclusão"), ("push button", "Adicionar Expressão"),
                      ("check box", "Guardar o que a sincronização apagar ou substituir"),
                      ("text", "Dias na lixeira")],
}
# The log's mark is a blinking caret, which may be off for a while after the focus arrives.
FOCUS_MARK_TIMEOUT = 1.5


def type_text(text):
    """Types the text into whatever has the keyboard, key by key."""
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, timeout=10)


def describe(role, name):
    return "the tab bar" if (role, name) == TAB_BAR else f"the {role} {name!r}"


class ByHandTest(ProgramTest):
    """A start with one job, from a folder of files to an empty destination."""

    def setUp(self):
        super().setUp()
        self.source = self.path("origem", "Documentos")
        self.destination = self.path("destino") + "/"
        write_tree(self.source, {"carta.txt": "olá", "fotos/praia.jpg": "jpg", "rascunho.tmp": "excluded"})
        os.makedirs(self.destination)
        self.w = self.start_program(
            settings_text("01/01/00", TERMINAL, [(self.source, self.destination)], 1, PATTERNS))

    def show_tab(self, caption):
        """Clicks the tab at its place and waits for its controls."""
        self.w.click(self.w.find("page tab", caption))
        wait_until(lambda: all(self.w.showing(self.w.find(*c)) for c in TAB_CONTROLS[caption]), 5,
                   f"the controls of the tab {caption!r} to show")

    def click_empty_spot(self):
        """Without a window manager the keys reach the program after a click in its window."""
        self.w.click(self.w.find("status bar", "Barra de status"))


class PointerTest(ByHandTest):
    def test_a_click_on_a_tab_shows_its_controls_alone(self):
        w = self.w
        for caption in ("Trabalhos", "Configurações", "Sincronismo"):
            with self.subTest(tab=caption):
                self.show_tab(caption)
                others = [c for other, controls in TAB_CONTROLS.items() if other != caption for c in controls]
                self.assertEqual([c for c in others if w.showing(w.find(*c))], [])

    def test_a_double_click_on_a_path_field_opens_a_portuguese_picker_that_escape_closes(self):
        w = self.w
        pickers = [  # tab, field, its text, the picker's caption
            ("Trabalhos", "Fonte", "[fonte]", "Selecione diretorio fonte"),
            ("Trabalhos", "Destino", "[destino]", "Selecione diretorio fonte"),
            ("Configurações", "rsync.exe", RSYNC, "Abrir"),
            ("Configurações", "mintty.exe", TERMINAL, "Abrir"),
        ]
        for tab, name, text, caption in pickers:
            with self.subTest(field=name):
                self.show_tab(tab)
                field = w.find("text", name)
                self.assertEqual(w.text(field), text)
                w.click(field, times=2)
                picker = wait_until(w.dialogs, 10, f"a picker from a double click on the field {name!r}")[0]
                self.assertEqual(picker.name, caption)
                wait_until(lambda: len(w.top_windows()) == 2, 5, "the picker's own window")
                captions = [window.get_wm_name() for window in w.top_windows()]
                self.assertCountEqual(captions, [CAPTION, caption])
                self.assertTrue(w.showing(w.find("push button", "Cancelar", within=picker)))

                wait_until(lambda: w.active(picker), 5, "the picker to take the keyboard")
                w.key("Escape")
                wait_until(lambda: not w.dialogs() and len(w.top_windows()) == 1, 5,
                           "the picker to close on Escape")
                self.assertEqual(w.text(field), text)

    def test_a_right_click_opens_the_context_menu_that_escape_closes(self):
        w = self.w
        menus = [  # tab, role and name of the control, the menu's items
            ("Trabalhos", "table", "Trabalhos Existentes",
             ["Remover Trabalho", "Simular", "Copiar comando", "Restaurar…"]),
            ("Configurações", "list", "Expressões de Exclusão", ["Remover Item"]),
        ]
        for tab, role, name, items in menus:
            with self.subTest(control=name):
                self.show_tab(tab)
                control = w.find(role, name)
                contents = w.names_within(control)
                menu = w.open_popup_menu(control)
                self.assertEqual(w.names_within(menu), items)
                x, y, width, height = w.box(menu)
                self.assertEqual((x, y), w.centre(control), "the menu opens where the pointer is")
                popups = wait_until(lambda: w.top_windows(override_redirect=True), 5, "the menu's own window")
                geometry = popups[0].get_geometry()
                self.assertEqual((geometry.x, geometry.y, geometry.width, geometry.height),
                                 (x, y, width, height))

                w.key("Escape")
                wait_until(lambda: not w.top_windows(override_redirect=True), 5,
                           "the menu to close on Escape")
                self.assertFalse(w.showing(menu))
                self.assertEqual(w.names_within(control), contents)

    def test_remover_item_removes_the_pattern_selected_before_the_right_click(self):
        w = self.w
        self.show_tab("Configurações")
        patterns = w.find("list", "Expressões de Exclusão")
        w.click(w.find("list item", "~*", within=patterns))
        menu = w.open_popup_menu(w.find("list item", "O'Brien *", within=patterns))
        w.choose_from_menu(menu, "Remover Item")
        kept = ["*.tmp", "Temporary Internet Files/*", "O'Brien *"]
        wait_until(lambda: w.names_within(patterns) == kept, 5,
                   lambda: f"the list to keep {kept}; it holds {w.names_within(patterns)}")
        saved, _ = self.close_and_read_settings()
        self.assertIn(b"excludeexpcount=3\nexcludeexp0=*.tmp\nexcludeexp1=Temporary Internet Files/*\n"
                      b"excludeexp2=O'Brien *\n", saved)

    def test_sync_now_runs_the_job_through_the_terminal_into_the_destination(self):
        w = self.w
        log = w.find("text", "Registro de Atividades")
        log_box = w.box(log)
        self.assertEqual(w.share_of_colour(log_box, AQUA), 0)

        w.click(w.find("push button", "Sincronizar Agora"))
        with self.program_output_on_failure():
            wait_until(lambda: w.text(log), 5, "the run to start")
            wait_until(lambda: "processo finalizado" in w.text(log), 30,
                       lambda: "the log to read 'processo finalizado'; it reads:\n" + w.text(log))
        wait_until(lambda: w.share_of_colour(log_box, AQUA) > 0.9, 5, "the log to turn aqua on screen")
        self.assertIn(" - Tarefa1 finalizada", w.text(log))
        self.assertEqual(read_backup(self.destination), {
            "Documentos/": None,
            "Documentos/carta.txt": "olá",
            "Documentos/fotos/": None,
            "Documentos/fotos/praia.jpg": "jpg",
        })


    def test_the_remote_box_fills_the_destination_and_the_added_job_keeps_the_port(self):
        w = self.w
        source = self.path("origem", "Planilhas")
        os.makedirs(source)
        self.show_tab("Trabalhos")
        source_field = w.find("text", "Fonte")
        w.click(source_field, times=2)
        picker = wait_until(w.dialogs, 10, "the folder picker")[0]
        wait_until(lambda: w.active(picker), 5, "the picker to take the keyboard")
        type_text(source)
        w.key("Return")
        wait_until(lambda: not w.dialogs(), 10, "the picker to close on Enter")
        wait_until(lambda: w.text(source_field) == source, 5, "the source field to read the picked folder")

        w.click(w.find("push button", "Pasta em outra máquina"))
        box = wait_until(w.dialogs, 10, "the box 'Pasta em outra máquina'")[0]
        self.assertEqual(box.name, "Pasta em outra máquina")
        w.click(w.find("radio button", "Destino", within=box))
        w.click(w.find("radio button", "ssh", within=box))
        for field, typed in (("Máquina", "nas.local"), ("Usuário", "ana"), ("Porta", "0"), ("Pasta", "/bk/")):
            w.click(w.find("text", field, within=box))
            type_text(typed)
        # A port that does not exist is refused, and the box stays for it to be mended.
        w.click(w.find("push button", "OK", within=box))
        refusal = "A porta deve ser um número de 1 a 65535, ou ficar em branco."
        alert = wait_until(lambda: [d for d in w.dialogs() if d.name != box.name], 10, "the refusal's box")[0]
        self.assertIn(refusal, w.names_within(alert))
        w.click(w.find("push button", "OK", within=alert))
        wait_until(lambda: [d.name for d in w.dialogs()] == [box.name], 10, "the refusal's box to close")
        port = w.find("text", "Porta", within=box)
        w.click(port)
        for key in ("ctrl+a", "2", "2", "2", "2"):
            w.key(key)
        w.click(w.find("push button", "OK", within=box))
        wait_until(lambda: not w.dialogs(), 10, "the box to close on OK")

        destination_field = w.find("text", "Destino")
        self.assertEqual(w.text(destination_field), "ana@nas.local:/bk/")
        w.click(w.find("push button", "Adicionar Trabalho"))
        w.find("table cell", "ana@nas.local:/bk/")
        saved, _ = self.close_and_read_settings()
        self.assertIn(b"jobsrc2=" + source.encode() + b"\njobdest2=ana@nas.local:/bk/\n", saved)
        self.assertIn(b"jobport2=2222\n", saved)


class ShutdownTest(ByHandTest):
    def test_with_the_shutdown_box_ticked_the_run_powers_off_once_the_countdown_runs_out(self):
        w = self.w
        tick = w.find("check box", SHUTDOWN)
        w.click(tick)
        wait_until(lambda: w.checked(tick), 5, "the shutdown box to be ticked by the click")

        dates = {short_date()}
        w.click(w.find("push button", "Sincronizar Agora"))
        warning = wait_until(w.dialogs, 10, "the warning that the computer will be shut down")[0]
        self.assertIn("Ao final do processo o sistema será desligado automaticamente, para que o processo ocorra "
                      "com sucesso salve e feche outros programas.", w.names_within(warning))
        w.click(w.find("push button", "OK", within=warning))

        log = w.find("text", "Registro de Atividades")
        with self.program_output_on_failure():
            countdown = wait_until(
                lambda: next((d for d in w.dialogs() if any(name.startswith("O computador será desligado em")
                                                            for name in w.names_within(d))), None),
                40, lambda: "the shutdown countdown; the log reads:\n" + w.text(log))
            self.assertEqual(run_e2e.desktop.systemctl_calls(), [], "asked before the countdown ran out")
            # Nobody answers: the countdown runs out by itself.
            wait_until(lambda: not w.showing(countdown), 20, "the countdown to run out")
            calls = wait_until(run_e2e.desktop.systemctl_calls, 10, "systemctl to be called")
        dates.add(short_date())
        self.assertEqual(calls, ["poweroff"])
        self.assert_log(w.text(log).split("\n"),
                        [" - Iniando processo de sincronismo", "",
                         " - Tarefa1 iniciada", " - Tarefa1 finalizada", Prefix(" - Tarefa1 conferida: "),
                         " - processo finalizado", " - 1 de 1 tarefa conferida", " - Desligando o computador",
                         ""], dates)
        self.assertEqual(read_backup(self.destination), {
            "Documentos/": None,
            "Documentos/carta.txt": "olá",
            "Documentos/fotos/": None,
            "Documentos/fotos/praia.jpg": "jpg",
        })


class KeyboardTest(ByHandTest):
    def test_tab_visits_the_controls_of_each_tab_in_reading_order_and_marks_each(self):
        for caption, controls in TAB_CONTROLS.items():
            with self.subTest(tab=caption):
                self.show_tab(caption)
                self.click_empty_spot()
                cycle = [TAB_BAR] + controls
                labels = [describe(*c) for c in cycle]
                accessibles = [self.w.find(*c) for c in cycle]
                at = self.focus_among(accessibles)
                visited = []
                # One round and one step more: the focus comes back to where it began.
                for _ in range(len(cycle) + 1):
                    at = self.tab_from(at, accessibles, labels)
                    visited.append(at)
                expected = [(visited[0] + k) % len(cycle) for k in range(len(cycle) + 1)]
                self.assertEqual([labels[i] for i in visited], [labels[i] for i in expected])

    def focus_among(self, accessibles):
        focused = [i for i, a in enumerate(accessibles) if self.w.focused(a)]
        return focused[0] if len(focused) == 1 else None

    def tab_from(self, at, accessibles, labels):
        """Presses Tab; returns which control got the focus, once its box on screen shows it."""
        w = self.w
        before = [w.pixels(w.box(a)) for a in accessibles]
        w.key("Tab")

        def moved():
            here = self.focus_among(accessibles)
            return None if here in (None, at) else [here]

        was = labels[at] if at is not None else "none of them"
        [here] = wait_until(moved, 3, lambda: f"Tab to move the focus from {was} to another control of the "
                            f"tab; it is on {w.focused_controls()}")
        box = w.box(accessibles[here])
        wait_until(lambda: w.pixels(box) != before[here], FOCUS_MARK_TIMEOUT,
                   f"{labels[here]} to look focused: its box {box} on screen is the same as before")
        return here


class StatusLineTest(ProgramTest):
    """A start whose status line has something to say: the file holds one job more than the table takes."""

    def test_the_status_line_keeps_its_text_while_the_pointer_passes_over_the_menu(self):
        source, destination = self.path("origem"), self.path("destino") + "/"
        settings = settings_text("01/01/00", TERMINAL, [(source, destination)] * 20, 20, PATTERNS)
        settings = settings.replace(b"[RSYNC]", f"jobsrc21={source}\njobdest21={destination}\n[RSYNC]".encode())
        w = self.start_program(settings)
        status = w.find("status bar", "Barra de status")
        self.assertIn("21 trabalhos", status.description)
        box = w.box(status)
        shown = wait_until(lambda: len(set(w.pixels(box))) > 2 and w.pixels(box), 5, "the status line's text")
        for item in ("Sobre", "Sair"):
            x, y = w.centre(w.find("menu item", item))
            w.move_to(x, y)
            time.sleep(0.5)
            self.assertTrue(w.pixels(box) == shown, f"the status line changed with the pointer over {item!r}")
        w.move_to(*w.centre(w.find("page tab", "Sincronismo")))
        time.sleep(0.5)
        self.assertTrue(w.pixels(box) == shown, "the status line changed once the pointer left the menu")


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
