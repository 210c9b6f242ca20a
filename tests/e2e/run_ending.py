#!/usr/bin/env python3
"""How the real program ends other than by its window: a second start on the same settings file, a lock
left by a killed program, and the signals that ask it to end. Exits 77 (skipped) only when Xvfb or the
terminal cannot run."""

import os
import signal
import subprocess
import sys

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_e2e  # noqa: E402
from desktop import wait_until  # noqa: E402
from run_e2e import (LOCALE, PATTERNS, TERMINAL, ProgramTest, settings_text, short_date,  # noqa: E402
                     write_tree)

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
            # The design's words, then the settings file and the lock that holds it.
            message = second.find("label", "%s\nConfigurações: %s\nTrava: %s.lock" % (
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
        self.assertFalse(os.path.exists(self.settings + ".lock"), "the lock is removed on the way out")

    def test_a_lock_left_by_a_killed_program_is_taken_over(self):
        killed = self.start_program(self.settings_with("01/01/00"))
        lock = self.settings + ".lock"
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
        lock = self.settings + ".lock"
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
        self.assertFalse(os.path.exists(self.settings + ".lock"), "the lock is removed on the way out")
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


if __name__ == "__main__":
    sys.exit(run_e2e.main(sys.modules[__name__]))
