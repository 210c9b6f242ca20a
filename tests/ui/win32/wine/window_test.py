"""The Windows program's real window under Wine, worked as a person works it: the driver program in the same
prefix sends the window its messages, answers its message boxes and pickers and reads its controls, and the
pointer clicks on the X screen with xdotool. One Wine prefix and one display serve every case of a run.

    window_test.py --build BUILD_FOLDER [unittest arguments]

BUILD_FOLDER is a mingw build: its wine-window.json names the program, the driver and the stand-ins, and
its wine-arch.txt the Wine (win64 or win32) that runs them."""

import argparse
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import zoneinfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cygwin_words  # noqa: E402
from wine_desktop import Driver, Unavailable, WineDesktop, end_group, wait_until, wine_loader  # noqa: E402

BUILD = {}
SKIP = 77
# rsync's words for a destination on NTFS.
NTFS_WORDS = ["--no-perms", "--no-owner", "--no-group"]
ZONE = "America/Sao_Paulo"

RSYNC_NOT_SET = "Caminho rsync não configurado ainda"
INSTRUCTION = "Selecione diretorio fonte"
ABOUT = "Interface simples de sincronismo de pasta - Data lançamento 20 janeiro 2015"

YELLOW = (255, 255, 0)
AQUA = (0, 255, 255)
FAULT = (255, 160, 160)

WS_EX_TOOLWINDOW = 0x80
WS_THICKFRAME = 0x40000
WS_MINIMIZEBOX = 0x20000
WS_MAXIMIZEBOX = 0x10000
WS_VSCROLL = 0x200000
WS_HSCROLL = 0x100000
WS_BORDER = 0x800000
ES_MULTILINE = 0x4
ES_READONLY = 0x800
LBS_SORT = 0x2
BS_TYPEMASK = 0xF
BS_GROUPBOX = 0x7
IDOK = 1
# The "Agendar" box's controls (src/ui/win32/ScheduleBox.h).
SCHEDULE_ON = 100
SCHEDULE_NEXT_RUN = 120
SCHEDULE_PLACE = 122

# The control table: parent, left, top, width and height in the parent, text; None where the text is not
# compared. It is read from the table the C++ window tests use, tests/support/DesignedControls.h.
TABLE_ROW = re.compile(r'\{"(\w+)",\s*DesignedKind::(\w+),\s*"(\w*)",\s*(-?\d+),\s*(-?\d+),\s*(\d+),\s*(\d+),'
                       r'\s*"([^"]*)"\}')


def read_control_table():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "..", "support", "DesignedControls.h"), encoding="utf-8") as file:
        rows = TABLE_ROW.findall(file.read())
    table = {}
    for name, kind, parent, left, top, width, height, text in rows:
        shown = None if kind in ("Tabs", "Picture", "Grid", "List") else text
        table[name] = (parent, (int(left), int(top), int(width), int(height)), shown)
    # Tab sheets fill the tab control and have no place of their own.
    for sheet in ("Sincronismo", "Trabalhos", "Options"):
        table[sheet] = ("PageControl1", None, None)
    # The two program fields show the settings file's paths.
    table["EditRsync"] = table["EditRsync"][:2] + ("/cygdrive/C/tools/rsync.exe",)
    table["EditMintty"] = table["EditMintty"][:2] + ("C:\\tools\\mintty.exe",)
    return table


CONTROL_TABLE = read_control_table()

# The Windows class of each kind of control.
CLASSES = {
    "PageControl1": "SysTabControl32",
    "MemoLog": "Edit",
    "StringGrid1": "SysListView32",
    "ListBoxExclude": "ListBox",
    "StatusBar1": "msctls_statusbar32",
    "EditFonte": "Edit", "EditDestino": "Edit", "EditRsync": "Edit", "EditMintty": "Edit", "EditExclude": "Edit",
    "button_backup": "Button", "ButtonAddJob": "Button", "ButtonRemoto": "Button", "ButtonExclude": "Button",
    "CheckBoxShudwon": "Button", "CheckBoxSilent": "Button", "CheckBoxLixeira": "Button", "EditLixeiraDias": "Edit",
    "GroupBox1": "Button", "GroupBox2": "Button", "GroupBox3": "Button", "GroupBox4": "Button",
    "GroupBox5": "Button", "GroupBoxTrabalhos": "Button",
    "Label1": "Static", "Destino": "Static", "Rsync": "Static", "Label2": "Static", "Label3": "Static",
    "LabelLixeiraDias": "Static", "LabelDias": "Static",
}

SHEETS = ["Sincronismo", "Trabalhos", "Options"]
TITLES = ["Cronograma", "Fonte", "Destino"]
LABELS = ("Label1", "Destino", "Rsync", "Label2", "Label3", "LabelLixeiraDias", "LabelDias")

SOURCE = "/cygdrive/C/dados/origem"
DESTINATION = "/cygdrive/C/dados/backup/"
RSYNC = "/cygdrive/C/tools/rsync.exe"
MINTTY = "C:\\tools\\mintty.exe"

LOG_LINE = re.compile(r"^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d(.*)$")


def settings_text(jobs=(), patterns=(), rsync=RSYNC, mintty=MINTTY):
    """A settings file as a person's earlier session left it."""
    lines = ["[MAIN]", f"rsyncpath={rsync}", f"minttypath={mintty}", "[JOBS]", f"jobscount={len(jobs)}"]
    for k, (source, destination) in enumerate(jobs, 1):
        lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
    lines += ["[RSYNC]", f"excludeexpcount={len(patterns)}"]
    lines += [f"excludeexp{i}={pattern}" for i, pattern in enumerate(patterns)]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


class WindowTest(unittest.TestCase):
    wine = None
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.wine = WineDesktop(BUILD["arch"], zone=ZONE).__enter__()
        try:
            cls.driver = Driver(cls.wine, BUILD["driver"])
            tools = cls.wine.folder("tools")
            shutil.copy(BUILD["terminal"], os.path.join(tools, "mintty.exe"))
            shutil.copy(BUILD["rsync"], os.path.join(tools, "rsync.exe"))
            shutil.copy(BUILD["copier"], os.path.join(tools, "copiador.exe"))
        except BaseException:
            cls.wine.close()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.driver:
            cls.driver.close()
        cls.wine.close()

    def setUp(self):
        self.program_folder = self.wine.folder("Quelvano")
        self.program = os.path.join(self.program_folder, "quelvano.exe")
        shutil.copy(BUILD["program"], self.program)
        self.settings = os.path.join(self.program_folder, "quelvano.ini")
        self.run_folder = self.wine.folder("run")
        source = self.wine.folder("dados", "origem")
        with open(os.path.join(source, "relatorio.txt"), "w") as file:
            file.write("dados\n")
        self.backup = self.wine.folder("dados", "backup")
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            end_group(self.process)

    # --- helpers

    def start(self, settings=None, **env):
        if settings is not None:
            with open(self.settings, "wb") as file:
                file.write(settings)
        self.process = self.wine.start(self.program, **env)

    def start_shown(self, settings, **env):
        self.start(settings, **env)
        self.assertTrue(self.driver("wait-window", 30000)["visible"], "the window was not shown")

    def close_and_wait(self, how="close"):
        if how == "Sair":
            self.driver("menu", "Sair1")
        else:
            self.driver("close")
        self.assertTrue(self.driver("wait-closed", 15000)["closed"], "the window stayed open")
        self.assertEqual(self.process.wait(timeout=30), 0)

    def run_path(self, name):
        return os.path.join(self.run_folder, name)

    def windows_run_path(self, name):
        return self.wine.windows_path(self.run_path(name))

    def log_lines(self):
        return self.driver("text", "MemoLog")["text"].split("\r\n")

    def log_texts(self):
        """The log's lines without their date and time; an empty line stays empty."""
        texts = []
        for line in self.log_lines():
            match = LOG_LINE.match(line)
            self.assertTrue(match or line == "", f"a log line without its date and time: {line!r}")
            texts.append(match.group(1) if match else "")
        while texts and texts[-1] == "":
            texts.pop()
        return texts

    def log_colour(self):
        """The log's background where no text reaches: its bottom right corner."""
        pixel = self.driver("pixel", "MemoLog", 620, 250)
        return pixel["red"], pixel["green"], pixel["blue"]

    def assert_log_colour(self, expected, timeout=5):
        """The log shows the colour once the screen is repainted, which follows the change a moment later."""
        seen = []
        try:
            wait_until(lambda: seen.append(self.log_colour()) or seen[-1] == expected, timeout, "a colour")
        except AssertionError:
            self.fail(f"the log shows {seen[-1]}, not {expected}")

    def click_on_screen(self, rect):
        """A real pointer click at the middle of a rectangle of the screen."""
        x = rect["left"] + rect["width"] // 2
        y = rect["top"] + rect["height"] // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       env=self.wine.environment(), check=True, timeout=20)

    def pick_folder(self, field, windows_path):
        self.driver("double-click", field)
        return self.driver("folder-picker", 15000, windows_path)

    def grid_rows(self):
        return [row["cells"] for row in self.driver("grid")["rows"]]

    # --- cases

    def test_first_start_shows_the_message_before_the_window(self):
        self.start()
        box = self.driver("message", 30000)
        self.assertTrue(box["found"], "no message at the first start")
        self.assertEqual(box["text"], RSYNC_NOT_SET)
        self.assertEqual(box["buttons"], ["OK"])
        self.assertIn(box["main"], ("absent", "hidden"))
        # The box holds the start-up: the window waits for it.
        self.assertFalse(self.driver("wait-window", 1000)["visible"])
        self.driver("message", 5000, "ok")
        self.assertTrue(self.driver("wait-window", 30000)["visible"])

        self.assertEqual(self.grid_rows(), [TITLES])
        self.assertEqual(self.driver("list", "ListBoxExclude")["items"], [])
        self.assertEqual(self.driver("text", "EditRsync")["text"], "[...]")
        self.assertEqual(self.driver("text", "EditMintty")["text"], "")
        self.assertEqual(self.driver("text", "StatusBar1")["text"], "")
        self.close_and_wait()
        self.assertTrue(os.path.exists(self.settings), "closing saved no settings file")

    def test_window_size_place_and_controls_match_the_control_table(self):
        self.start_shown(settings_text())
        window = self.driver("window")
        self.assertEqual(window["class"], "TForm1")
        self.assertEqual(window["caption"], "Quelvano - v1.0.0.5")
        self.assertEqual((window["left"], window["top"]), (208, 115))
        self.assertEqual((window["client_width"], window["client_height"]), (679, 431))
        self.assertTrue(window["exstyle"] & WS_EX_TOOLWINDOW, "not a tool window")
        self.assertFalse(window["style"] & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
                         "the window can be resized, minimized or maximized")
        self.assertTrue(window["has_menu"])

        controls = {entry["name"]: entry for entry in self.driver("controls")["controls"]}
        self.assertEqual(set(controls), set(CONTROL_TABLE))
        display = self.driver("tab-display")
        for name, (parent, rect, text) in CONTROL_TABLE.items():
            with self.subTest(control=name):
                entry = controls[name]
                self.assertTrue(entry["found"], "no child window with the control's identifier")
                self.assertEqual(entry["parent"], parent)
                place = entry["rect"]
                expected = rect or tuple(display["rect"][k] for k in ("left", "top", "width", "height"))
                if name in LABELS:
                    # A label keeps the table's place and is as wide as its caption: none is cut.
                    self.assertEqual((place["left"], place["top"]), expected[:2])
                    self.assertGreaterEqual(place["width"], entry["text_width"], f"{text!r} is cut")
                    self.assertGreaterEqual(place["height"], expected[3])
                else:
                    self.assertEqual((place["left"], place["top"], place["width"], place["height"]), expected)
                if text is not None:
                    self.assertEqual(entry["text"], text)
                if name in CLASSES:
                    self.assertEqual(entry["class"], CLASSES[name])

        self.assertEqual(self.driver("tabs")["texts"], ["Sincronismo", "Trabalhos", "Configurações"])
        self.assertEqual(display["selected"], 0)
        self.assertEqual([controls[sheet]["visible"] for sheet in SHEETS], [True, False, False])

        memo = controls["MemoLog"]["style"]
        self.assertEqual(memo & (ES_MULTILINE | ES_READONLY), ES_MULTILINE | ES_READONLY)
        self.assertFalse(memo & (WS_VSCROLL | WS_HSCROLL | WS_BORDER), "the log has scroll bars or a border")
        for field in ("EditFonte", "EditDestino", "EditRsync", "EditMintty"):
            self.assertTrue(controls[field]["style"] & ES_READONLY, f"{field} can be typed in")
        self.assertFalse(controls["EditExclude"]["style"] & ES_READONLY)
        self.assertFalse(controls["ListBoxExclude"]["style"] & LBS_SORT, "the pattern list is sorted")
        for box in ("GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBoxTrabalhos"):
            self.assertEqual(controls[box]["style"] & BS_TYPEMASK, BS_GROUPBOX)
        for check in ("CheckBoxShudwon", "CheckBoxSilent"):
            self.assertFalse(self.driver("check", check)["checked"])

        grid = self.driver("grid")
        self.assertEqual(grid["column_widths"], [64, 320, 361])
        self.assertEqual([row["cells"] for row in grid["rows"]], [TITLES])
        self.assert_log_colour(tuple(self.driver("system-colours")["button_face"]))

        # A tab chosen by message, then one clicked with the pointer at its place on the screen.
        self.assertEqual(self.driver("tab", 1)["selected"], 1)
        controls = {entry["name"]: entry for entry in self.driver("controls")["controls"]}
        self.assertEqual([controls[sheet]["visible"] for sheet in SHEETS], [False, True, False])
        self.click_on_screen(self.driver("tab-rect", 2))
        wait_until(lambda: self.driver("tab-display")["selected"] == 2, 10, "the third tab to be chosen")
        controls = {entry["name"]: entry for entry in self.driver("controls")["controls"]}
        self.assertEqual([controls[sheet]["visible"] for sheet in SHEETS], [False, False, True])

        self.driver("menu", "Sobre1")
        about = self.driver("message", 15000, "ok")
        self.assertEqual(about["text"], ABOUT)
        self.close_and_wait()

    def test_adding_a_job_through_the_folder_picker(self):
        self.start_shown(settings_text())
        self.driver("tab", 1)

        picker = self.pick_folder("EditFonte", "C:\\dados\\origem")
        self.assertIn(INSTRUCTION, picker["texts"])
        self.assertFalse(picker["main_enabled"], "the window stayed usable while the picker was open")
        self.assertEqual(self.driver("text", "EditFonte")["text"], SOURCE)

        self.driver("double-click", "EditDestino")
        self.driver("folder-picker", 15000, "cancel")
        self.assertEqual(self.driver("text", "EditDestino")["text"], "[destino]")

        picker = self.pick_folder("EditDestino", "C:\\dados\\backup")
        self.assertIn(INSTRUCTION, picker["texts"])
        self.assertEqual(self.driver("text", "EditDestino")["text"], DESTINATION)

        self.driver("click", "ButtonAddJob")
        wait_until(lambda: len(self.grid_rows()) == 2, 10, "the job's row")
        self.assertEqual(self.grid_rows(), [TITLES, ["Tarefa1", SOURCE, DESTINATION]])
        self.assertEqual(self.driver("text", "StatusBar1")["text"], "Adicionado Tarefa1")
        self.assertEqual(self.driver("text", "EditFonte")["text"], "[fonte]")
        self.assertEqual(self.driver("text", "EditDestino")["text"], DESTINATION)
        self.close_and_wait()

    def run_once(self, terminal_ms, copy=True, **rsync_env):
        """Starts the program with one job and two patterns, clicks "Sincronizar Agora" with the pointer,
        and waits for the run's end; the log is yellow while the terminal runs, in which a stand-in for rsync
        copies on the words after "-e", keeping rsync's log (unless `copy` is false: then nothing runs there
        and no log is left)."""
        patterns = ["*.tmp", "it's here"]
        env = dict(QUELVANO_STANDIN_RUN="C:\\tools\\copiador.exe" if copy else "",
                   QUELVANO_STANDIN_RECORD=self.windows_run_path("mintty.txt"),
                   QUELVANO_STANDIN_SLEEP_MS=str(terminal_ms),
                   QUELVANO_STANDIN_DONE=self.windows_run_path("mintty-done"),
                   QUELVANO_RSYNC_RECORD=self.windows_run_path("rsync.txt"))
        env.update(rsync_env)
        self.start_shown(settings_text(jobs=[(SOURCE, DESTINATION)], patterns=patterns), **env)
        self.assertEqual(self.log_texts(), [])
        self.click_on_screen(self.driver("screen-rect", "button_backup"))
        wait_until(lambda: os.path.exists(self.run_path("mintty.txt")), 20, "the terminal to start")
        self.assertFalse(os.path.exists(self.run_path("mintty-done")), "the terminal ended too soon to look")
        self.assert_log_colour(YELLOW, timeout=terminal_ms / 2000)
        wait_until(lambda: "finalizado" in self.driver("text", "MemoLog")["text"], 30, "the run's end")

    def recorded_words(self, name, starts=1):
        """The words of each start a stand-in recorded: of its one start, or a list of `starts` of them."""
        with open(self.run_path(name), "rb") as file:
            lines = file.read().decode("cp1252").splitlines()
        self.assertEqual(len(lines), starts, f"{name}: started other than {starts} times")
        words = [cygwin_words.split(line) for line in lines]
        return words[0] if starts == 1 else words

    def test_a_run_passes_exact_words_and_logs_in_colour(self):
        self.run_once(4000)
        self.assert_log_colour(AQUA)
        self.assertEqual(self.log_texts(), [
            " - Iniando processo de sincronismo", "",
            " - Tarefa1 iniciada",
            " - Tarefa1 finalizada",
            # The copying stand-in's own log: the folder and its one file of 6 bytes.
            " - Tarefa1 conferida: 2 copiados, 0 apagados, 6 bytes",
            " - processo finalizado",
            " - 1 de 1 tarefa conferida",
        ])
        terminal = self.recorded_words("mintty.txt")
        self.assertEqual(terminal[0].lower(), MINTTY.lower())
        # Wine's C: drive says it is NTFS: its words follow the exclusions.
        self.assertEqual(terminal[1:-3], [
            "-t", "Sincronismo Iniciado - Aguarde (Tarefa1)", "-e", RSYNC,
            "--delete-before", "-av", "--exclude", "*.tmp", "--exclude", "it's here", *NTFS_WORDS,
            SOURCE, DESTINATION,
        ])
        with open(os.path.join(self.backup, "origem", "relatorio.txt")) as file:
            self.assertEqual(file.read(), "dados\n", "the copy made in the terminal")
        # rsync's own log, in Cygwin's form, after the job's usual words.
        log = terminal[-3][len("--log-file="):]
        self.assertRegex(log, r"^/cygdrive/[A-Z]/.+/tarefa1\.log$")
        self.assertEqual(terminal[-3:], ["--log-file=" + log, "-M--log-file=" + log, "-M--log-file-format=%i %l %n%L"])
        # Only the look ran rsync outside the terminal: its log told the job's outcome.
        look = self.recorded_words("rsync.txt")
        self.assertEqual(look[0].lower().replace("\\", "/"), "c:/tools/rsync.exe")
        self.assertEqual(look[1:], [
            "--delete-before", "-a", "-n", "-ii", "--exclude", "*.tmp", "--exclude", "it's here", *NTFS_WORDS,
            SOURCE, DESTINATION,
        ])
        self.close_and_wait()

    def test_a_run_whose_rsync_left_no_log_is_checked_by_a_dry_run(self):
        self.run_once(2000, copy=False)
        self.assert_log_colour(AQUA)
        self.assertIn(" - Tarefa1: o rsync n\u00e3o deixou registro; conferindo por simula\u00e7\u00e3o",
                      self.log_texts())
        look, check = self.recorded_words("rsync.txt", starts=2)
        self.assertEqual(check[1:], [
            "--delete-before", "-a", "-n", "-i", "--exclude", "*.tmp", "--exclude", "it's here", *NTFS_WORDS,
            SOURCE, DESTINATION,
        ])
        self.close_and_wait()

    def test_a_run_whose_check_finds_pending_items_ends_in_the_fault_colour(self):
        self.run_once(2000, copy=False, QUELVANO_RSYNC_OUTPUT=">f+++++++++ novo.txt\n")
        self.assert_log_colour(FAULT)
        texts = self.log_texts()
        self.assertIn(" - Tarefa1 com problema: 1 item pendente (novo.txt)", texts)
        self.assertEqual(texts[-2:], [" - processo finalizado", " - 0 de 1 tarefa conferida"])
        self.close_and_wait()

    def test_a_run_with_no_window_tells_a_job_with_a_problem_in_a_balloon(self):
        """quelvano.exe --run as Task Scheduler starts it: one job copies, the other's source is missing, and
        the balloon of Wine's notification area says so over the screen."""
        missing = "/cygdrive/C/dados/sumida"
        settings = settings_text(jobs=[(SOURCE, DESTINATION), (missing, DESTINATION)], rsync="C:\\tools\\copiador.exe")
        with open(self.settings, "wb") as file:
            file.write(settings)
        self.process = self.wine.start(self.program, "--run")
        balloon = self.driver("balloon", 20000)
        self.assertTrue(balloon["shown"], "no balloon was shown")
        # The title and the error icon are checked where the shell is given them (TrayNotifierTest): Wine's
        # balloon does not say them to another process.
        self.assertEqual(balloon["text"], "Tarefa2 n\u00e3o executada: origem n\u00e3o encontrada")
        with open(os.path.join(self.backup, "origem", "relatorio.txt")) as file:
            self.assertEqual(file.read(), "dados\n", "the job that could run was copied")

    def schedule_box(self):
        """Opens "Agendar…" from the menu bar; its controls by identifier."""
        self.driver("menu", "Agendar1")
        box = self.driver("dialog", "Agendar", 15000)
        self.assertTrue(box["found"], "the Agendar box did not open")
        return {control["id"]: control for control in box["controls"]}

    def press_in_box(self, control):
        self.click_on_screen(control["rect"])

    def test_agendar_puts_a_task_in_task_scheduler_and_turning_it_off_removes_it(self):
        """The box worked with the pointer: checked on and OK makes the task, with the settings Wine's Task
        Scheduler keeps (its triggers and action it drops); checked off and OK removes it."""
        self.start_shown(settings_text(jobs=[(SOURCE, DESTINATION)]))
        box = self.schedule_box()
        self.assertFalse(box[SCHEDULE_ON]["checked"])
        self.assertEqual(box[SCHEDULE_NEXT_RUN]["text"], "Pr\u00f3xima execu\u00e7\u00e3o: nenhuma (agendamento desligado)")
        place = re.fullmatch(r"Local: Agendador de Tarefas \((quelvano-[0-9a-f]{8})\)", box[SCHEDULE_PLACE]["text"])
        self.assertTrue(place, box[SCHEDULE_PLACE]["text"])
        name = place.group(1)
        self.assertFalse(self.driver("task", name)["exists"])

        self.press_in_box(box[SCHEDULE_ON])
        wait_until(lambda: self.driver("dialog", "Agendar", 0)["controls"][0]["checked"], 10, "the box checked")
        self.press_in_box(box[IDOK])
        wait_until(lambda: not self.driver("dialog", "Agendar", 0)["found"], 20, "the box to close")
        task = self.driver("task", name)
        self.assertEqual(task, {"exists": True, "start_when_available": True, "disallow_start_on_batteries": False,
                                "stop_on_batteries": False})

        # Wine's schtasks /Query prints nothing, so the box opens as off there; on Windows it opens as on.
        box = self.schedule_box()
        if box[SCHEDULE_ON]["checked"]:
            self.press_in_box(box[SCHEDULE_ON])
            wait_until(lambda: not self.driver("dialog", "Agendar", 0)["controls"][0]["checked"], 10, "unchecked")
        self.press_in_box(box[IDOK])
        wait_until(lambda: not self.driver("dialog", "Agendar", 0)["found"], 20, "the box to close")
        self.assertFalse(self.driver("task", name)["exists"])
        self.close_and_wait()

    def test_closing_saves_the_bytes_the_profile_functions_write(self):
        self.start()
        self.driver("message", 30000, "ok")
        self.assertTrue(self.driver("wait-window", 30000)["visible"])

        self.driver("tab", 2)
        self.driver("double-click", "EditRsync")
        self.driver("file-picker", 15000, "C:\\tools\\rsync.exe")
        self.assertEqual(self.driver("text", "EditRsync")["text"], RSYNC)
        self.driver("double-click", "EditMintty")
        opened = self.driver("file-picker", 15000, MINTTY)
        self.assertIn("rsync.exe", opened["file_name"], "the dialog forgot the file chosen last")
        self.assertEqual(self.driver("text", "EditMintty")["text"], MINTTY)
        self.driver("set-text", "EditExclude", "*.tmp")
        self.driver("click", "ButtonExclude")
        wait_until(lambda: self.driver("list", "ListBoxExclude")["items"] == ["*.tmp"], 10, "the pattern")

        self.driver("tab", 1)
        self.pick_folder("EditFonte", "C:\\dados\\origem")
        self.pick_folder("EditDestino", "C:\\dados\\backup")
        self.driver("click", "ButtonAddJob")
        wait_until(lambda: len(self.grid_rows()) == 2, 10, "the job's row")
        self.close_and_wait("Sair")
        today = datetime.datetime.now(zoneinfo.ZoneInfo(ZONE)).strftime("%d/%m/%Y")

        reference = os.path.join(self.run_folder, "reference.ini")
        writes = [("MAIN", "lastrun", today), ("JOBS", "jobscount", "1"),
                  ("JOBS", "jobsrc1", SOURCE), ("JOBS", "jobdest1", DESTINATION)]
        for k in range(2, 21):
            writes += [("JOBS", f"jobsrc{k}", ""), ("JOBS", f"jobdest{k}", "")]
        writes += [("RSYNC", "excludeexpcount", "1"), ("RSYNC", "excludeexp0", "*.tmp"),
                   ("MAIN", "rsyncpath", RSYNC), ("MAIN", "minttypath", MINTTY)]
        for section, key, value in writes:
            self.driver("profile-write", self.wine.windows_path(reference), section, key, value)
        with open(self.settings, "rb") as saved, open(reference, "rb") as expected:
            self.assertEqual(saved.read().decode("cp1252"), expected.read().decode("cp1252"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    if not os.path.isdir(args.build):
        print(f"window tests: {args.build} is not built (cmake --preset {os.path.basename(args.build)}, then "
              "cmake --build --preset of the same name): skipped", flush=True)
        return SKIP
    with open(os.path.join(args.build, "wine-window.json")) as file:
        BUILD.update(json.load(file))
    with open(os.path.join(args.build, "wine-arch.txt")) as file:
        BUILD["arch"] = file.read().strip()
    missing = [name for name in ("program", "driver", "terminal", "rsync", "copier")
               if not os.path.isfile(BUILD[name])]
    if missing:
        print(f"window tests: {args.build} has no {', '.join(missing)}; build its preset first", file=sys.stderr)
        return 1
    try:
        wine_loader(BUILD["arch"])
    except Unavailable as reason:
        print(f"{reason}: {BUILD['arch'][3:]}-bit suites skipped", flush=True)
        return SKIP
    print(f"window tests: {BUILD['program']} under {BUILD['arch']} Wine", flush=True)
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
