"""Drives a program's window from outside: reads its controls through the accessibility interface and
its pixels off the screen, moves the pointer and types through xdotool, and closes it through the window
manager's close request."""

import subprocess
import time

import pyatspi
from gi.repository import GLib
from Xlib import X, display
from Xlib.error import XError
from Xlib.protocol import event

from desktop import wait_until


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=10)


def _descendants(root):
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:  # a child that went away meanwhile
            continue
        yield child
        yield from _descendants(child)


def _pump_events():
    """Delivers the accessibility events that arrived, to the listeners registered in this process."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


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

    def find(self, role, name=None, timeout=10, within=None):
        """The control of that role and accessible name (any name if None), once it exists."""
        def look():
            return next((a for a in _descendants(within or self.app)
                         if a.getRoleName() == role and name in (None, a.name)), None)
        return wait_until(look, timeout, f"the {role} {name!r}")

    def dialogs(self):
        """The program's boxes on screen besides its main window."""
        children = (self.app.getChildAtIndex(i) for i in range(self.app.childCount))
        return [a for a in children
                if a is not None and a.getRoleName() in ("dialog", "alert") and self.showing(a)]

    @staticmethod
    def names_within(accessible):
        """The accessible names of everything inside the control, in the order it holds them."""
        return [a.name for a in _descendants(accessible)]

    def focused_controls(self):
        """What reports having the keyboard focus, described for a failure message."""
        return [f"{a.getRoleName()} {a.name!r}" for a in _descendants(self.app)
                if self.focused(a) and self.showing(a)]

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

    @staticmethod
    def showing(accessible):
        return accessible.getState().contains(pyatspi.STATE_SHOWING)

    @staticmethod
    def focused(accessible):
        return accessible.getState().contains(pyatspi.STATE_FOCUSED)

    @staticmethod
    def checked(accessible):
        return accessible.getState().contains(pyatspi.STATE_CHECKED)

    @staticmethod
    def active(accessible):
        return accessible.getState().contains(pyatspi.STATE_ACTIVE)

    @staticmethod
    def box(accessible):
        """Where the control lies on the screen: x, y, width, height."""
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def centre(self, accessible):
        wait_until(lambda: self.showing(accessible), 5, f"{accessible.name!r} to be on screen")
        x, y, width, height = self.box(accessible)
        return x + width // 2, y + height // 2

    def click(self, accessible, button=1, times=1):
        """Clicks the middle of a control that is on screen, where a person would aim: whatever lies on
        top of it there gets the click."""
        self.click_at(*self.centre(accessible), button, times)

    @staticmethod
    def click_at(x, y, button=1, times=1):
        xdotool("mousemove", x, y, "click", "--repeat", times, button)

    @staticmethod
    def move_to(x, y):
        """Rests the pointer there, clicking nothing."""
        xdotool("mousemove", x, y)

    @staticmethod
    def key(name):
        xdotool("key", name)

    def pixels(self, box):
        """The screen's pixels in the box, four bytes each (blue, green, red, unused)."""
        x, y, width, height = box
        return self._x.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def share_of_colour(self, box, rgb):
        """How much of the box, from 0 to 1, shows that colour."""
        data = self.pixels(box)
        wanted = bytes((rgb[2], rgb[1], rgb[0]))
        count = sum(1 for i in range(0, len(data), 4) if data[i:i + 3] == wanted)
        return count / (box[2] * box[3])

    def open_popup_menu(self, accessible, timeout=5):
        """Right-clicks the control and returns the pop-up menu it shows, which only the event announcing
        it leads to: a menu is no child of the window in the accessibility tree."""
        shown = []

        def on_showing(change):
            if change.detail1 and change.source.getRoleName() == "popup menu":
                shown.append(change.source)

        def announced():
            _pump_events()
            return shown[-1] if shown else None

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        try:
            self.click(accessible, button=3)
            return wait_until(announced, timeout, f"a pop-up menu from a right click on {accessible.name!r}")
        finally:
            pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")

    def top_windows(self, override_redirect=False):
        """The program's top-level X windows on screen: its window and boxes, or its pop-up menus."""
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

    def choose_from_menu(self, menu, item, timeout=5):
        """Clicks the pop-up menu's item where it shows on screen, and waits for the menu to close."""
        entry = next((a for a in _descendants(menu) if a.name == item), None)
        if entry is None:
            raise AssertionError(f"the menu holds no {item!r}, only {self.names_within(menu)}")
        self.click(entry)
        wait_until(lambda: not self.top_windows(override_redirect=True), timeout,
                   "the pop-up menu to close")

    def request_close(self):
        """Asks the main window to close, as its caption's close button does through a window manager."""
        protocols = self._x.intern_atom("WM_PROTOCOLS")
        delete = self._x.intern_atom("WM_DELETE_WINDOW")
        windows = self.top_windows()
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
