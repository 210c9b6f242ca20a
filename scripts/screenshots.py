#!/usr/bin/env python3
"""Takes the pictures of the window's three tabs for docs/, from the real program driven as a person
drives it: the pointer at each control's place on the screen (read through the accessibility interface)
and the keys, on a private X display.

The program runs from /tmp/quelvano-demo/programa with a settings file beside it that holds two jobs
over folders made here, the real rsync and the real terminal. "Sincronizar Agora" is clicked and the
Sincronismo tab is taken once the run has copied the files and the log reads "processo finalizado" on
aqua. Any step that does not happen ends the script with an error and no picture is replaced. Everything
made under /tmp is removed at the end, and every process started here is ended."""

import argparse
import locale
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "pylib"))

from desktop import PrivateDesktop, Unavailable, check_terminal, end_group, wait_until  # noqa: E402

CAPTION = "Quelvano - v1.0.0.5"
RSYNC = "/usr/bin/rsync"
TERMINAL = "/usr/bin/stterm"
# A fixed place, so the paths in the pictures read as a user's folders would.
DEMO = "/tmp/quelvano-demo"
# Marks the folder as this script's, so a run killed half way is cleaned up by the next one.
MARK = ".feito-por-scripts-screenshots"
AQUA = (0, 255, 255)
PATTERNS = ["*.tmp", "~*", ".cache/*", "Thumbs.db", "Temporary Internet Files/*"]
# The files of each folder; those whose text starts with "not copied" match an exclusion pattern.
SOURCES = {
    "ana/Documentos": {
        "carta ao banco.txt": "Prezados senhores,\n",
        "orçamento 2024.csv": "mês;valor\njaneiro;1200\n",
        "receitas/bolo de fubá.txt": "3 ovos, 2 xícaras de fubá\n",
        "~rascunho.txt": "not copied: ~*",
        "backup.tmp": "not copied: *.tmp",
    },
    "ana/Fotos": {
        "praia.jpg": "jpg",
        "aniversário/bolo.jpg": "jpg",
        "aniversário/Thumbs.db": "not copied: Thumbs.db",
    },
    # Only picked as a pending job on the Trabalhos tab, never run.
    "ana/Projetos": {"plano.txt": "plano\n"},
}
DESTINATION = "copia"
JOBS = [("ana/Documentos", DESTINATION), ("ana/Fotos", DESTINATION)]
PENDING = ("ana/Projetos", DESTINATION)
# Each tab's controls, which must all be on screen in its picture.
TAB_CONTROLS = {
    "Sincronismo": [("image", "Quelvano"), ("panel", "Opções do sincronismo"),
                    ("check box", "Desligar o computador ao término do processo"),
                    ("check box", "Modo silencioso"), ("push button", "Sincronizar Agora"),
                    ("panel", "Registro de Atividades"), ("text", "Registro de Atividades")],
    "Trabalhos": [("panel", "Adicionar Trabalho"), ("label", "Fonte"), ("text", "Fonte"),
                  ("label", "Destino"), ("text", "Destino"), ("push button", "Adicionar Trabalho"),
                  ("panel", "Trabalhos Existentes"), ("table", "Trabalhos Existentes")],
    "Configurações": [("panel", "Principal"), ("label", "rsync.exe"), ("text", "rsync.exe"),
                      ("label", "mintty.exe"), ("text", "mintty.exe"), ("panel", "Sincronismo"),
                      ("label", "Expressões de Exclusão"), ("list", "Expressões de Exclusão"),
                      ("text", "Nova expressão de exclusão"), ("push button", "Adicionar Expressão"),
                      ("check box", "Guardar o que a sincronização apagar ou substituir"),
                      ("label", "Guardar por"), ("text", "Dias na lixeira"), ("label", "dias")],
}
# On screen whichever tab shows.
COMMON_CONTROLS = [("menu bar", "Menu principal"), ("menu item", "Sobre"), ("menu item", "Sair"),
                   ("page tab", "Sincronismo"), ("page tab", "Trabalhos"), ("page tab", "Configurações"),
                   ("status bar", "Barra de status")]
PICTURES = {"Sincronismo": "screenshot-sincronismo.png", "Trabalhos": "screenshot-trabalhos.png",
            "Configurações": "screenshot-configuracoes.png"}
RESTORE_PICTURE = "screenshot-restaurar.png"
# Lost in the source after the run, so that the restore box has something to bring back.
LOST = ("ana/Documentos", "carta ao banco.txt")
SCHEDULE_PICTURE = "screenshot-agendar.png"
NOTIFICATION_PICTURE = "screenshot-notificacao.png"


class StepFailed(Exception):
    pass


def demo(*parts):
    return os.path.join(DEMO, *parts)


def folder(relative):
    """A job's folder as the program keeps it: a destination ends in a slash."""
    return demo(relative) + ("/" if relative == DESTINATION else "")


def program_locale(work):
    """The environment that gives the program Brazilian Portuguese regional settings (its log's dates):
    the system's pt_BR locale, else one compiled into work from the system's locale sources, else the
    neutral UTF-8 locale."""
    for name in ("pt_BR.UTF-8", "pt_BR.utf8"):
        try:
            locale.setlocale(locale.LC_ALL, name)
            return {"LC_ALL": name, "LANG": name}
        except locale.Error:
            continue
        finally:
            locale.setlocale(locale.LC_ALL, "C")
    if shutil.which("localedef") and os.path.exists("/usr/share/i18n/locales/pt_BR"):
        compiled = os.path.join(work, "locales")
        os.makedirs(compiled)
        # Exit code 1 means warnings only; the compiled locale is there all the same.
        subprocess.run(["localedef", "-i", "pt_BR", "-f", "UTF-8", os.path.join(compiled, "pt_BR.UTF-8")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        if os.path.exists(os.path.join(compiled, "pt_BR.UTF-8", "LC_TIME")):
            return {"LC_ALL": "pt_BR.UTF-8", "LANG": "pt_BR.UTF-8", "LOCPATH": compiled}
    print("screenshots: no pt_BR locale here; the log's dates take the C.UTF-8 form", file=sys.stderr)
    return {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}


def make_demo(program):
    if os.path.lexists(DEMO):
        if not os.path.exists(os.path.join(DEMO, MARK)):
            raise StepFailed(f"{DEMO} exists and was not made by this script; move it away first")
        shutil.rmtree(DEMO)
    os.makedirs(DEMO)
    open(os.path.join(DEMO, MARK), "w").close()
    for root, files in SOURCES.items():
        for path, text in files.items():
            full = demo(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
    os.makedirs(demo(DESTINATION))
    os.makedirs(demo("programa"))
    shutil.copy2(program, demo("programa", "quelvano"))
    # In the form the program writes on Linux.
    lines = ["[MAIN]", "lastrun=", "rsyncpath=" + RSYNC, "minttypath=" + TERMINAL,
             "[JOBS]", "jobscount=%d" % len(JOBS)]
    for k in range(1, 21):
        source, destination = (folder(JOBS[k - 1][0]), folder(JOBS[k - 1][1])) if k <= len(JOBS) else ("", "")
        lines += ["jobsrc%d=%s" % (k, source), "jobdest%d=%s" % (k, destination)]
    lines += ["[RSYNC]", "excludeexpcount=%d" % len(PATTERNS)]
    lines += ["excludeexp%d=%s" % (i, p) for i, p in enumerate(PATTERNS)]
    with open(demo("programa", "quelvano.ini"), "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))


def copied_files():
    found = set()
    for parent, _, files in os.walk(demo(DESTINATION)):
        found.update(os.path.relpath(os.path.join(parent, name), demo(DESTINATION)) for name in files)
    return found


def overlap(box, within):
    """The share of the box, from 0 to 1, that lies within the other box."""
    x, y, width, height = box
    left, top = max(x, within[0]), max(y, within[1])
    right, bottom = min(x + width, within[0] + within[2]), min(y + height, within[1] + within[3])
    if width <= 0 or height <= 0 or right <= left or bottom <= top:
        return 0
    return (right - left) * (bottom - top) / (width * height)


class Session:
    """The program on the desktop and the steps a person takes in its window."""

    def __init__(self, desktop, log_path, work):
        from window import Window  # its accessibility client finds the desktop's bus only once entered
        import pyatspi
        from Xlib import X, display
        self.pyatspi = pyatspi
        self.X = X
        self.x = display.Display()
        self.work = work
        self.log_path = log_path
        self.log_file = open(log_path, "wb")
        self.closed = False
        self.locale = program_locale(work)
        self.process = desktop.start([demo("programa", "quelvano")], cwd=demo("programa"),
                                     stdin=subprocess.DEVNULL, stdout=self.log_file, stderr=self.log_file,
                                     env=desktop.environment(**self.locale,
                                                             QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        self.w = Window(self.process)
        self.w.find("frame", CAPTION)
        windows = wait_until(self.w.top_windows, 10, "the program's window on screen")
        if len(windows) != 1:
            raise StepFailed(f"the program shows {len(windows)} windows instead of one")
        self.window = self.x.create_resource_object("window", windows[0].id)

    def close(self):
        """Closes the window as its close button does and waits for the program to end."""
        if self.closed:
            return
        self.closed = True
        try:
            if self.process.poll() is not None:
                raise StepFailed(f"the program ended by itself, with exit code {self.process.returncode}")
            self.w.request_close()
            try:
                code = self.w.wait_for_exit()
            finally:
                if self.process.poll() is None:
                    end_group(self.process)
            if code != 0:
                raise StepFailed(f"the program ended with exit code {code} on closing its window")
        finally:
            self.w.close_connection()
            self.x.close()
            self.log_file.close()

    def output(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()[-2000:]

    # What lies on the screen.

    def others_on_screen(self):
        """The top-level windows on screen besides the program's main window: terminals, menus, tips."""
        root = self.x.screen().root
        found = []
        for child in root.query_tree().children:
            try:
                if child.id != self.window.id and child.get_attributes().map_state == self.X.IsViewable:
                    found.append(child)
            except Exception:  # a window that went away meanwhile
                continue
        return found

    def showing(self, control):
        return self.w.showing(self.w.find(*control, timeout=5))

    def hidden_parts(self, caption):
        """The controls that lie partly outside the window, or outside their tab's page by more than a
        sliver (the banner starts a little left of the page, where the control table places it)."""
        geometry = self.window.get_geometry()
        origin = self.window.translate_coords(self.x.screen().root, 0, 0)
        window = (-origin.x, -origin.y, geometry.width, geometry.height)
        page = self.w.box(self.w.find("filler", caption))
        hidden = []
        for control in COMMON_CONTROLS + [("filler", caption)]:
            if overlap(self.w.box(self.w.find(*control)), window) < 1:
                hidden.append(control)
        for control in TAB_CONTROLS[caption]:
            if overlap(self.w.box(self.w.find(*control)), page) < 0.95:
                hidden.append(control)
        return hidden

    # Steps.

    def show_tab(self, caption):
        """Clicks the tab's caption at its place and waits until its controls, and only its, show."""
        self.w.click(self.w.find("page tab", caption))
        mine = TAB_CONTROLS[caption]
        wait_until(lambda: all(self.showing(c) for c in mine), 5,
                   lambda: f"the tab {caption!r} to show; missing: "
                   f"{[c for c in mine if not self.showing(c)]}")
        others = [c for tab, controls in TAB_CONTROLS.items() if tab != caption for c in controls
                  if c not in mine]
        stray = [c for c in others if self.showing(c)]
        if stray:
            raise StepFailed(f"after a click on {caption!r} controls of other tabs still show: {stray}")
        pages = {tab: self.showing(("filler", tab)) for tab in TAB_CONTROLS}
        if [tab for tab, shown in pages.items() if shown] != [caption]:
            raise StepFailed(f"after a click on {caption!r} the pages on screen are {pages}")

    def sync_now(self):
        w = self.w
        log = w.find("text", "Registro de Atividades")
        box = w.box(log)
        if w.text(log) or w.share_of_colour(box, AQUA) > 0:
            raise StepFailed("the log is not empty and plain before the run")
        w.click(w.find("push button", "Sincronizar Agora"))
        wait_until(lambda: w.text(log), 10, "the run to start after a click on 'Sincronizar Agora'")
        wait_until(lambda: "processo finalizado" in w.text(log), 120,
                   lambda: "the log to read 'processo finalizado'; it reads:\n" + w.text(log)
                   + "\nthe program's output:\n" + self.output())
        wait_until(lambda: w.share_of_colour(box, AQUA) > 0.9, 10, "the log to turn aqua on screen")
        text = w.text(log)
        expected = ["Tarefa1 finalizada", "Tarefa2 finalizada", "2 de 2 tarefas conferidas"]
        missing = [line for line in expected if line not in text]
        if missing:
            raise StepFailed(f"the log lacks {missing}; it reads:\n{text}")
        # Besides the copies, the marker that ties the destination to its drive.
        wanted = {os.path.join(os.path.basename(source), path) for source, _ in JOBS
                  for path, text in SOURCES[source].items() if not text.startswith("not copied")}
        wanted.add(".quelvano-disco")
        if copied_files() != wanted:
            raise StepFailed(f"the destination holds {sorted(copied_files())}, not {sorted(wanted)}")
        # The terminals of the run close by themselves once rsync ends.
        wait_until(lambda: not self.others_on_screen(), 20, "the run's terminal windows to close")
        return text

    def pick_folder(self, field_name, relative):
        """Double-clicks the path field, types the folder into the picker and presses Enter."""
        w = self.w
        field = w.find("text", field_name)
        w.click(field, times=2)
        picker = wait_until(w.dialogs, 10, f"a picker from a double click on the field {field_name!r}")[0]
        wait_until(lambda: w.active(picker), 5, "the picker to take the keyboard")
        # The picker's name field has the keyboard; a path typed into it and Enter choose that folder.
        w.key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", demo(relative)], check=True, timeout=30)
        for _ in range(3):
            # The first Enter may only take the completion the field offers.
            time.sleep(0.5)
            w.key("Return")
            try:
                wait_until(lambda: not w.dialogs(), 3, "the picker to close")
                break
            except AssertionError:
                continue
        else:
            raise StepFailed(f"the picker for {field_name!r} did not close on Enter")
        expected = folder(relative)
        wait_until(lambda: w.text(field) == expected, 5,
                   lambda: f"the field {field_name!r} to read {expected!r}; it reads {w.text(field)!r}")

    def check_jobs(self):
        grid = self.w.find("table", "Trabalhos Existentes").queryTable()
        for row, (source, destination) in enumerate(JOBS, start=1):
            cells = [grid.getAccessibleAt(row, c).name for c in range(3)]
            if cells != ["Tarefa%d" % row, folder(source), folder(destination)]:
                raise StepFailed(f"row {row} of the job grid reads {cells}")
        more = [grid.getAccessibleAt(row, 0).name for row in range(len(JOBS) + 1, grid.nRows)]
        if any(more):
            raise StepFailed(f"the job grid holds more than the two jobs: {more}")

    def check_options(self):
        w = self.w
        paths = {"rsync.exe": RSYNC, "mintty.exe": TERMINAL}
        for name, expected in paths.items():
            text = w.text(w.find("text", name))
            if text != expected:
                raise StepFailed(f"the field {name!r} reads {text!r}, not {expected!r}")
        shown = w.names_within(w.find("list", "Expressões de Exclusão"))
        if shown != PATTERNS:
            raise StepFailed(f"the pattern list holds {shown}, not {PATTERNS}")

    def shoot(self, caption):
        """Moves the pointer off the window, waits for nothing to lie over it, and takes the picture."""
        subprocess.run(["xdotool", "mousemove", "2", "2"], check=True, timeout=10)
        wait_until(lambda: not self.others_on_screen(), 10,
                   lambda: f"nothing to lie over the window; on screen: {self.others_on_screen()}")
        hidden = self.hidden_parts(caption)
        if hidden:
            raise StepFailed(f"on the tab {caption!r} these lie outside the window or the page: {hidden}")
        time.sleep(0.5)  # a last repaint after the pointer left
        path = os.path.join(self.work, PICTURES[caption])
        # Without the date chunks, so a picture changes only when the window does.
        subprocess.run(["import", "-window", str(self.window.id), "-define", "png:exclude-chunks=date,time",
                        path], check=True, timeout=30)
        geometry = self.window.get_geometry()
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, timeout=30,
                              capture_output=True, text=True).stdout.split()
        if size != [str(geometry.width), str(geometry.height)]:
            raise StepFailed(f"{path} is {size}, the window {geometry.width}x{geometry.height}")
        return path

    def shoot_restore_box(self):
        """Chooses "Restaurar…" on the first job's row, takes the box that asks, and answers "Não"."""
        w = self.w
        os.remove(demo(*LOST))
        cell = w.find("table cell", folder(JOBS[0][0]))
        w.click(cell)
        w.choose_from_menu(w.open_popup_menu(cell), "Restaurar…")
        expected = (f"Restaurar a Tarefa1 de {folder(DESTINATION)}{os.path.basename(JOBS[0][0])}/ em "
                    f"{folder(JOBS[0][0])}/? 1 item seria restaurado, 0 substituiriam arquivos da origem. "
                    "Nada será apagado na origem.")
        wait_until(lambda: any(label.name == expected and w.showing(label) for label in w.find_all("label")),
                   20, f"the box asking {expected!r}")
        boxes = [b for b in w.top_windows() if b.id != self.window.id]
        if len(boxes) != 1:
            raise StepFailed(f"the program shows {len(boxes)} boxes instead of the restore's")
        subprocess.run(["xdotool", "mousemove", "2", "2"], check=True, timeout=10)
        time.sleep(0.5)
        path = os.path.join(self.work, RESTORE_PICTURE)
        subprocess.run(["import", "-window", str(boxes[0].id), "-define", "png:exclude-chunks=date,time", path],
                       check=True, timeout=30)
        w.click(w.find("push button", "Não"))
        log = w.find("text", "Registro de Atividades")
        wait_until(lambda: "Restauração da Tarefa1 cancelada" in w.text(log), 10, "the restore to be cancelled")
        if os.path.exists(demo(*LOST)):
            raise StepFailed("the answer Não restored the lost file")
        return path

    def shoot_window(self, window, name):
        """Takes the picture of another top-level window: a box, or a notification."""
        path = os.path.join(self.work, name)
        subprocess.run(["import", "-window", str(window.id), "-define", "png:exclude-chunks=date,time", path],
                       check=True, timeout=30)
        return path

    def schedule_box(self):
        """Clicks "Agendar…" in the menu bar, turns the schedule on in the box, takes its picture and cancels
        it, so that nothing is scheduled on this machine."""
        self.w.click(self.w.find("menu item", "Agendar…"))
        box = wait_until(lambda: [w for w in self.w.top_windows() if w.id != self.window.id], 10,
                         "the schedule box")[0]
        self.w.click(self.w.find("check box", "Executar os trabalhos automaticamente"))
        wait_until(lambda: self.w.checked(self.w.find("check box", "Executar os trabalhos automaticamente")), 5,
                   "the schedule turned on in the box")
        subprocess.run(["xdotool", "mousemove", "2", "2"], check=True, timeout=10)
        time.sleep(0.5)
        path = self.shoot_window(box, SCHEDULE_PICTURE)
        self.w.click(self.w.find("push button", "Cancelar"))
        wait_until(lambda: len(self.w.top_windows()) == 1, 10, "the schedule box to close")
        return path

    def notification(self, desktop, program):
        """A run with no window in which one job fails, with dunst showing the desktop's notifications."""
        config = os.path.join(self.work, "dunstrc")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[global]\nfont = Liberation Sans 10\nwidth = 420\noffset = 10x10\n")
        desktop.start(["dunst", "-config", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        settings = os.path.join(self.work, "noite.ini")
        with open(settings, "w", encoding="utf-8") as f:
            f.write(f"[MAIN]\nrsyncpath={RSYNC}\n[JOBS]\njobsrc1={demo('ana', 'Documentos')}\n"
                    f"jobdest1={folder(DESTINATION)}\njobsrc2={demo('pendrive', 'Fotos')}\n"
                    f"jobdest2={folder(DESTINATION)}\n[RSYNC]\nexcludeexpcount=0\n")
        done = subprocess.run([program, "--run", "--settings", settings], capture_output=True, timeout=60,
                              env=desktop.environment(**self.locale))
        if done.returncode != 1:
            raise StepFailed(f"the run with a missing source ended with {done.returncode}")
        others = wait_until(self.others_on_screen, 10, "the notification on screen")
        time.sleep(0.5)
        return self.shoot_window(others[0], NOTIFICATION_PICTURE)

    def aqua_in_picture(self, path):
        """How much of the log's place in the picture, from 0 to 1, shows aqua."""
        origin = self.window.translate_coords(self.x.screen().root, 0, 0)
        x, y, width, height = self.w.box(self.w.find("text", "Registro de Atividades"))
        share = subprocess.run(
            ["convert", path, "-crop", f"{width}x{height}+{x + origin.x}+{y + origin.y}", "+repage",
             "-fill", "black", "+opaque", "#00FFFF", "-fill", "white", "-opaque", "#00FFFF",
             "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
            check=True, timeout=30, capture_output=True, text=True).stdout
        return float(share)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--out", required=True, help="the folder the pictures go to")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        print(f"screenshots: {program} is not a built program", file=sys.stderr)
        return 1
    for tool in ("import", "identify", "convert", "xdotool", RSYNC, TERMINAL):
        if not shutil.which(tool):
            print(f"screenshots: {tool} is missing; run scripts/install-deps imagemagick", file=sys.stderr)
            return 1

    work = tempfile.mkdtemp(prefix="quelvano-screenshots-")
    desktop = session = None
    try:
        make_demo(program)
        desktop = PrivateDesktop().__enter__()
        check_terminal(desktop, TERMINAL)
        desktop.enter()
        session = Session(desktop, os.path.join(work, "program-output.txt"), work)

        session.show_tab("Sincronismo")
        log = session.sync_now()
        print("The run's log:\n" + log.rstrip())
        pictures = [session.shoot("Sincronismo")]
        if session.aqua_in_picture(pictures[0]) < 0.9:
            raise StepFailed(f"the log in {pictures[0]} does not show aqua")

        session.show_tab("Trabalhos")
        session.check_jobs()
        session.pick_folder("Fonte", PENDING[0])
        session.pick_folder("Destino", PENDING[1])
        session.check_jobs()
        pictures.append(session.shoot("Trabalhos"))

        session.show_tab("Configurações")
        session.check_options()
        pictures.append(session.shoot("Configurações"))
        pictures.append(session.schedule_box())
        if shutil.which("dunst"):
            pictures.append(session.notification(desktop, program))

        session.show_tab("Trabalhos")
        pictures.append(session.shoot_restore_box())

        session.close()
        session = None
        os.makedirs(args.out, exist_ok=True)
        for path in pictures:
            shutil.move(path, os.path.join(args.out, os.path.basename(path)))
            print(os.path.join(args.out, os.path.basename(path)))
        return 0
    except (StepFailed, AssertionError, Unavailable) as error:
        print(f"screenshots: FAILED: {error}", file=sys.stderr)
        if session:
            print("the program's output:\n" + session.output(), file=sys.stderr)
        return 1
    finally:
        if session:
            try:
                session.close()
            except Exception as error:  # already failing; the desktop ends what is left
                print(f"screenshots: closing the program: {error}", file=sys.stderr)
        if desktop:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)
        if os.path.exists(os.path.join(DEMO, MARK)):
            shutil.rmtree(DEMO)


if __name__ == "__main__":
    sys.exit(main())
