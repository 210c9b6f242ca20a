"""Drives a program's window from outside: its controls through the accessibility interface, the pointer
through the X test extension, and closing through the window manager's close request."""

import time

import pyatspi
from Xlib import X, display
from Xlib.error import XError
from Xlib.ext import xtest
from Xlib.protocol import event

from desktop import wait_until


class Window:
    def __init__(self, process, timeout=20):
        self.process = process
        self._x = display.Display()
        self.app = wait_until(self._find_application, timeout,
                              f"the program (pid {process.pid}) on the accessibility bus")

    def _find_application(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended early with exit code {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                    return app
            except Exception:  # an application that left the bus meanwhile
                continue
        return None

    def find(self, role, name, timeout=10):
        """The control of that role and accessible name, once it exists."""
        def look():
            return pyatspi.findDescendant(self.app, lambda a: a.getRoleName() == role and a.name == name)
        return wait_until(look, timeout, f"the {role} {name!r}")

    def find_all(self, role):
        return pyatspi.findAllDescendants(self.app, lambda a: a.getRoleName() == role)

    def press(self, accessible):
        """Triggers the control's default action, as a click or Enter would."""
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise AssertionError(f"{accessible.name!r} offers no Press action, only {names}")
        action.doAction(names.index("Press"))

    @staticmethod
    def text(accessible):
        return accessible.queryText().getText(0, -1)

    def click(self, accessible, button=1):
        """Clicks the middle of a control that is on screen."""
        wait_until(lambda: accessible.getState().contains(pyatspi.STATE_SHOWING), 5,
                   f"{accessible.name!r} to be on screen")
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.click_at(box.x + box.width // 2, box.y + box.height // 2, button)

    def click_at(self, x, y, button=1):
        xtest.fake_input(self._x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self._x, X.ButtonPress, button)
        xtest.fake_input(self._x, X.ButtonRelease, button)
        self._x.sync()

    def _own_windows(self, override_redirect):
        pid_atom = self._x.intern_atom("_NET_WM_PID")
        found = []
        for w in self._x.screen().root.query_tree().children:
            try:
                attributes = w.get_attributes()
                if attributes.map_state != X.IsViewable or attributes.override_redirect != override_redirect:
                    continue
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid and pid.value[0] == self.process.pid:
                    found.append(w)
            except XError:  # a window that went away meanwhile
                continue
        return found

    def choose_from_popup(self, timeout=5):
        """Waits for the program's pop-up menu and clicks its item."""
        popup = wait_until(lambda: self._own_windows(override_redirect=True), timeout,
                           "the pop-up menu")[0]
        box = popup.get_geometry()  # a child of the root window, so in screen coordinates
        # The program's pop-up menus hold one item each.
        self.click_at(box.x + box.width // 2, box.y + box.height // 2)
        wait_until(lambda: not self._own_windows(override_redirect=True), timeout,
                   "the pop-up menu to close")

    def request_close(self):
        """Asks the main window to close, as its caption's close button does through a window manager."""
        protocols = self._x.intern_atom("WM_PROTOCOLS")
        delete = self._x.intern_atom("WM_DELETE_WINDOW")
        windows = self._own_windows(override_redirect=False)
        if not windows:
            raise AssertionError("the program shows no window to close")
        for w in windows:
            if delete not in (w.get_wm_protocols() or []):
                raise AssertionError("the window does not accept WM_DELETE_WINDOW")
            w.send_event(event.ClientMessage(window=w, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                         event_mask=X.NoEventMask)
        self._x.flush()

    def wait_for_exit(self, timeout=15):
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() >= deadline:
                raise AssertionError(f"the program still runs {timeout} s after its window was closed")
            time.sleep(0.05)
        return self.process.returncode

    def close_connection(self):
        self._x.close()
