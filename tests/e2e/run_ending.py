#!/usr/bin/env python3
"""How the real program ends other than by its window: a second start on the same settings file, a lock
left by a killed program, and the signals that ask it to end. Exits 77 (skipped) only when Xvfb or the
terminal cannot run."""

import os
import pwd
import signal
import stat
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "pylib"))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_e2e import (CAPTION, LOCALE, PATTERNS, TERMINAL, ProgramTest, settings_text,  # noqa: E402
                     short_date, write_tree)
from Xlib import X, display  # noqa: E402
from Xlib.error import XError  # noqa: E402
from Xlib.protocol import event  # noqa: E402

ALREADY_OPEN = "O Quelvano já está aberto."
NEW_PATTERN = "*.bak"


class EndingTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.source = self.path("origem", "Documentos")
        self.destination = self.path("destino") + "/"
        write_tree(self.source, {"carta.txt": "olá"})
        os.makedirs(self.destination)
        self.jobs = [(self.source, self.destination)]

    def settings_with(self, lastrun, terminal=TERMINAL, patterns=PATTERNS):
        return settings_text(lastrun, terminal, self.jobs, 1, patterns)

    def read_settings(self):
        with open(self.settings, "rb") as f:
            return f.read()

    def start_another(self, output_name):
        """Starts the same program again, on the same settings file; returns its process and output path."""
        output = self.path(output_name)
        with open(output, "wb") as out:
            process = run_e2e.desktop.start(
                [self.program], stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                env=run_e2e.desktop.environment(LC_ALL=LOCALE, LANG=LOCALE, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        return process, output


class SecondStartTest(EndingTest):
    def test_a_second_start_on_the_same_settings_says_so_and_ends_leaving_the_file_alone(self):
        from window import Window
        first = self.start_program(self.settings_with("01/01/00"))
        before = self.read_settings()
        stamp = os.stat(self.settings).st_mtime_ns

        process, output = self.start_another("second.txt")
        second = Window(process)
        try:
            # The first version's words, then the settings file and the lock that holds it.
            message = second.find("label", "%s\nConfigurações: %s\nTrava: %s.janela.lock" % (
                ALREADY_OPEN, self.settings, os.path.realpath(self.settings)))
            self.assertEqual([second.app.getChildAtIndex(i).getRoleName() for i in range(second.app.childCount)],
                             ["alert"], "the second start shows its box and no window")
            # Without a window manager the keys reach the window under the pointer.
            second.click(message)
            second.key("Return")
            code = second.wait_for_exit()
        finally:
            second.close_connection()
        with open(output, encoding="utf-8", errors="replace") as f:
            self.assertEqual(code, 1, "the second start's exit code; its output:\n" + f.read())
        self.assertEqual(self.read_settings(), before)
        self.assertEqual(os.stat(self.settings).st_mtime_ns, stamp)

        # The first one goes on, and saves as ever when closed.
        self.assertIsNone(first.process.poll())
        saved, dates = self.close_and_read_settings()
        self.assertIn(saved, [self.settings_with(d) for d in dates])
        self.assertFalse(os.path.exists(self.settings + ".janela.lock"), "the lock is removed on the way out")

    def test_a_lock_left_by_a_killed_program_is_taken_over(self):
        killed = self.start_program(self.settings_with("01/01/00"))
        lock = self.settings + ".janela.lock"
        with open(lock, encoding="utf-8") as f:
            self.assertEqual(f.readline().strip(), str(killed.process.pid))
        os.kill(killed.process.pid, signal.SIGKILL)
        killed.process.wait(timeout=10)
        killed.close_connection()
        self.window = None
        self.assertTrue(os.path.exists(lock), "kill -9 leaves the lock behind")

        again = self.start_program(self.settings_with("02/02/00"))
        with open(lock, encoding="utf-8") as f:
            self.assertEqual(f.readline().strip(), str(again.process.pid))
        saved, dates = self.close_and_read_settings()
        self.assertIn(saved, [self.settings_with(d) for d in dates])

    def test_a_lock_file_a_crash_left_empty_or_garbled_is_taken_over(self):
        lock = self.settings + ".janela.lock"
        for name, content in (("empty", b""), ("garbled", b"\x00\xffquelvano?\n")):
            with self.subTest(name):
                with open(lock, "wb") as f:
                    f.write(content)
                window = self.start_program(self.settings_with("01/01/00"))
                with open(lock, encoding="utf-8") as f:
                    self.assertEqual(f.readline().strip(), str(window.process.pid))
                saved, dates = self.close_and_read_settings()
                self.assertIn(saved, [self.settings_with(d) for d in dates])
                self.assertFalse(os.path.exists(lock), "the lock is removed on the way out")
                window.close_connection()
                self.window = None


class EndSignalTest(EndingTest):
    """SIGTERM, SIGINT and SIGHUP end the program as closing its window does, with nobody asked anything."""

    def add_pattern_through_the_window(self, w):
        w.press(w.find("page tab", "Configurações"))
        w.find("text", "Nova expressão de exclusão").queryEditableText().setTextContents(NEW_PATTERN)
        w.press(w.find("push button", "Adicionar Expressão"))
        patterns = w.find("list", "Expressões de Exclusão")
        wait_until(lambda: NEW_PATTERN in w.names_within(patterns), 5, f"{NEW_PATTERN!r} in the pattern list")

    def end_by_signal(self, w, number):
        dates = {short_date()}
        os.kill(w.process.pid, number)
        with self.program_output_on_failure():
            code = w.wait_for_exit()
        dates.add(short_date())
        self.assertEqual(code, 0, "the program's exit code; its output:\n" + self.program_output())
        self.assertFalse(os.path.exists(self.settings + ".janela.lock"), "the lock is removed on the way out")
        return dates

    def history(self):
        """The lines of the run history file beside the settings, which a user reads afterwards."""
        try:
            with open(os.path.splitext(self.settings)[0] + ".log", encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def restart_clean(self):
        if self.window:
            self.window.close_connection()
            self.window = None

    def test_a_signal_saves_the_session_and_ends(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(number).name):
                w = self.start_program(self.settings_with("01/01/00"))
                self.add_pattern_through_the_window(w)
                dates = self.end_by_signal(w, number)
                self.assertIn(self.read_settings(),
                              [self.settings_with(d, patterns=PATTERNS + [NEW_PATTERN]) for d in dates])
                self.restart_clean()

    def test_a_signal_during_a_run_ends_it_without_asking(self):
        # A terminal that outlasts the test's wait: the run is still waiting for it when the signal comes.
        terminal = self.path("terminal lento", "xterm")
        write_tree(os.path.dirname(terminal), {"xterm": "#!/bin/sh\nexec sleep 30\n"})
        os.chmod(terminal, 0o755)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(number).name):
                w = self.start_program(self.settings_with("01/01/00", terminal=terminal))
                earlier = len(self.history())
                started = short_date()
                self.add_pattern_through_the_window(w)
                w.press(w.find("page tab", "Sincronismo"))
                log = w.find("text", "Registro de Atividades")
                w.press(w.find("push button", "Sincronizar Agora"))
                wait_until(lambda: "Tarefa1 iniciada" in w.text(log), 20,
                           lambda: "the run to start its job; the log reads:\n" + w.text(log))
                self.assertIsNone(w.process.poll())
                dates = self.end_by_signal(w, number) | {started}
                self.assertIn(self.read_settings(),
                              [self.settings_with(d, terminal=terminal, patterns=PATTERNS + [NEW_PATTERN])
                               for d in dates])
                # The history tells the run was cut short and nothing was checked.
                self.assert_log(self.history()[earlier:],
                                [" - Iniando processo de sincronismo", "", " - Tarefa1 iniciada",
                                 " - Tarefa1 interrompida", " - processo finalizado", " - 0 de 1 tarefa conferida",
                                 ""], dates)
                self.restart_clean()


class RefusedSaveTest(EndingTest):
    """A save the system refuses: the settings file became a link into a folder that is gone."""

    def box_saying(self, w, text, timeout=10):
        """The box whose text starts with `text`."""
        def shown():
            return next((d for d in w.dialogs() if any(n and n.startswith(text) for n in w.names_within(d))),
                        None)
        with self.program_output_on_failure():
            return wait_until(shown, timeout, lambda: f"a box saying {text!r}; boxes: "
                              f"{[w.names_within(d) for d in w.dialogs()]}")

    def close_to_error_box(self, w):
        """Asks the window to close, once more if the first request goes unheard: a Qt 6.4 window may miss
        it right after the accessibility client walked it."""
        w.request_close()
        try:
            return wait_until(lambda: w.dialogs(), 3, "a box")[0] and self.box_saying(w, "Unable to write")
        except AssertionError:
            w.request_close()
            return self.box_saying(w, "Unable to write")

    def test_the_error_box_then_closing_without_saving_only_when_the_user_says_so(self):
        w = self.start_program(self.settings_with("01/01/00"))
        gone = self.path("pendrive", "configuracoes", "quelvano.ini")
        os.remove(self.settings)
        os.symlink(gone, self.settings)

        for answer in ("Não", "Sim"):
            error = self.close_to_error_box(w)
            w.click(w.find("push button", "OK", within=error))
            question = self.box_saying(w, "Fechar sem salvar?")
            w.click(w.find("push button", answer, within=question))
            if answer == "Não":
                wait_until(lambda: not w.dialogs(), 5, "the question to close")
                self.assertIsNone(w.process.poll(), "the window closed although the user said Não")
        with self.program_output_on_failure():
            self.assertEqual(w.wait_for_exit(), 0)
        self.assertFalse(os.path.exists(self.path("pendrive")), "nothing was made where the link points")
        self.assertEqual(os.readlink(self.settings), gone)


class UnreadSettingsTest(EndingTest):
    """A settings file holding three jobs that the user may write but not read (mode 0200): the window says so
    before it shows, and neither its close nor a signal writes over the file. Root reads any file, so as root
    the program runs as the user nobody; it is then reached through X alone, as that user cannot join the
    test's accessibility bus."""

    def setUp(self):
        super().setUp()
        self.jobs = [(self.path("origem", name), self.destination) for name in ("Documentos", "Fotos", "Notas")]
        self.before = settings_text("01/01/00", TERMINAL, self.jobs, 3, PATTERNS)
        self.as_nobody = os.geteuid() == 0
        self.user_home = self.path("casa")
        os.makedirs(os.path.join(self.user_home, "runtime"), mode=0o700)
        with open(self.settings, "wb") as f:
            f.write(self.before)
        os.chmod(self.settings, 0o200)
        if self.as_nobody:
            nobody = pwd.getpwnam("nobody")
            # The program's folder is the user's, so that the settings stay beside the program.
            for folder in (run_e2e.desktop.root, self.root):
                os.chmod(folder, 0o755)
            for owned in (self.app_dir, self.settings, self.user_home, os.path.join(self.user_home, "runtime")):
                os.chown(owned, nobody.pw_uid, nobody.pw_gid)
        self.screen = display.Display(run_e2e.desktop.display)
        self.addCleanup(self.screen.close)

    def start_unreadable(self):
        environment = run_e2e.desktop.environment(
            LC_ALL=LOCALE, LANG=LOCALE, HOME=self.user_home, XDG_CONFIG_HOME=os.path.join(self.user_home, ".config"),
            XDG_RUNTIME_DIR=os.path.join(self.user_home, "runtime"))
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"] if self.as_nobody else []
        with open(self.stderr_path, "wb") as out:
            self.process = run_e2e.desktop.start(user + [self.program], stdin=subprocess.DEVNULL, stdout=out,
                                                 stderr=out, env=environment)

    def shown_windows(self):
        """The program's top-level windows on screen, by their titles."""
        pid_atom = self.screen.intern_atom("_NET_WM_PID")
        found = {}
        for w in self.screen.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid and pid.value[0] == self.process.pid:
                    found[w.get_wm_name()] = w
            except XError:  # a window that went away meanwhile
                continue
        return found

    def window_titled(self, title, timeout=20):
        def shown():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}: {self.program_output()}")
            return self.shown_windows().get(title)
        with self.program_output_on_failure():
            return wait_until(shown, timeout, lambda: f"a window titled {title!r}; shown: {list(self.shown_windows())}")

    def answer_box(self):
        """Takes the box titled as the program is with its default button; without a window manager the keys
        reach the window under the pointer."""
        box = self.window_titled("Quelvano")
        if self.as_nobody:
            self.assertEqual(os.stat(f"/proc/{self.process.pid}").st_uid, pwd.getpwnam("nobody").pw_uid)
        geometry = box.get_geometry()
        subprocess.run(["xdotool", "mousemove", str(geometry.x + geometry.width // 2),
                        str(geometry.y + geometry.height // 3), "key", "Return"], check=True, timeout=10)
        wait_until(lambda: "Quelvano" not in self.shown_windows(), 10, "the box to close")

    def request_close(self, w):
        protocols = self.screen.intern_atom("WM_PROTOCOLS")
        delete = self.screen.intern_atom("WM_DELETE_WINDOW")
        w.send_event(event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                     event_mask=X.NoEventMask)
        self.screen.flush()

    def wait_for_exit(self):
        with self.program_output_on_failure():
            wait_until(lambda: self.process.poll() is not None, 15, "the program to end")
        self.assertEqual(self.process.returncode, 0, self.program_output())

    def assert_file_untouched(self):
        info = os.stat(self.settings)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o200)
        with open(self.settings, "rb") as f:
            self.assertEqual(f.read(), self.before)
        self.assertEqual(sorted(os.listdir(self.app_dir)), ["quelvano", "quelvano.ini"])

    def test_the_start_says_so_and_a_close_writes_nothing_over_the_file(self):
        self.start_unreadable()
        # The box comes before the window, which the settings would have filled.
        self.answer_box()
        main = self.window_titled(CAPTION)
        self.request_close(main)
        try:
            self.answer_box()
        except AssertionError:
            # A first close request may go unheard right after the window shows.
            self.request_close(main)
            self.answer_box()
        self.wait_for_exit()
        self.assert_file_untouched()

    def test_a_signal_writes_nothing_over_the_file(self):
        self.start_unreadable()
        self.answer_box()
        self.window_titled(CAPTION)
        os.kill(self.process.pid, signal.SIGTERM)
        self.wait_for_exit()
        self.assert_file_untouched()
        self.assertIn("As configurações desta sessão não foram salvas, para não apagar os trabalhos guardados em "
                      + self.settings, self.program_output())


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
