"""A private X display with its own session bus, on which the accessibility bus starts on demand, and the
bounded waits and process endings the end-to-end tests and the benchmarks share."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

SKIP = 77


class Unavailable(Exception):
    """The display or the terminal cannot run on this machine."""


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition until it returns something true; fails with what was awaited (a text, or a function
    that makes it at that moment) after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            awaited = what() if callable(what) else what
            raise AssertionError(f"timed out after {timeout} s waiting for {awaited}")
        time.sleep(interval)


def _read_line(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError(f"{what} did not answer within {timeout} s")
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


def end_group(process, grace=3.0):
    """Ends a process started in a session of its own, and whatever it started, by its group id."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        process.poll()
        if not _group_alive(process.pid):
            break
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            process.poll()
            if not _group_alive(process.pid):
                break
            time.sleep(0.02)
    process.wait(timeout=grace)


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


class PrivateDesktop:
    """Xvfb on a free display number, a session bus, and the accessibility bus it activates.

    Every process is started in a session of its own and ended by its group id in close()."""

    def __init__(self, width=1280, height=1024, session_bus=True):
        self.root = tempfile.mkdtemp(prefix="quelvano-e2e-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        # Every program on this desktop finds this systemctl first, which only records its words: a run that
        # ends in a shutdown must never reach the real one.
        self.fake_bin = os.path.join(self.root, "fake-bin")
        self.systemctl_record = os.path.join(self.root, "systemctl-calls")
        os.makedirs(self.fake_bin)
        fake = os.path.join(self.fake_bin, "systemctl")
        with open(fake, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{self.systemctl_record}'\n")
        os.chmod(fake, 0o755)
        self._size = (width, height)
        self._with_session_bus = session_bus
        self._processes = []
        self.display = None
        self.bus_address = None

    def __enter__(self):
        try:
            self._start_display()
            if self._with_session_bus:
                self._start_session_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for process in reversed(self._processes):
            end_group(process)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self, **extra):
        """The environment of a program started on this desktop."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "LANGUAGE")
               and not k.startswith("LC_")}
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(DISPLAY=self.display, HOME=self.home,
                   XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), QT_QPA_PLATFORM="xcb",
                   PATH=self.fake_bin + os.pathsep + os.environ.get("PATH", os.defpath))
        env.update(extra)
        if not env["PATH"].startswith(self.fake_bin + os.pathsep):
            raise AssertionError("a program on the test desktop must find the recording systemctl first")
        return env

    def systemctl_calls(self):
        """The words each systemctl call on this desktop was given, one text a call."""
        if not os.path.exists(self.systemctl_record):
            return []
        with open(self.systemctl_record, encoding="utf-8") as f:
            return f.read().splitlines()

    def start(self, argv, **popen):
        """Starts a program on this desktop in a session of its own; close() ends it if it still runs."""
        popen.setdefault("env", self.environment())
        process = subprocess.Popen(argv, start_new_session=True, **popen)
        self._processes.append(process)
        return process

    def enter(self):
        """Points this test process at the desktop, for the accessibility and X clients it imports."""
        os.environ.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.bus_address,
                          HOME=self.home, XDG_RUNTIME_DIR=self.runtime)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def _start_display(self):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise Unavailable("Xvfb is not installed (Debian package xvfb)")
        read_end, write_end = os.pipe()
        try:
            process = subprocess.Popen(
                [xvfb, "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self._size,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                start_new_session=True)
            self._processes.append(process)
            os.close(write_end)
            write_end = -1
            try:
                number = _read_line(read_end, 15, "Xvfb")
            except TimeoutError as error:
                raise Unavailable(str(error))
            if not number:
                raise Unavailable("Xvfb ended before opening a display: "
                                  + process.stderr.read().decode(errors="replace")[-800:])
            self.display = ":" + number
            process.stderr.close()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        bus_log = open(os.path.join(self.root, "session-bus.log"), "wb")
        try:
            process = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=bus_log, start_new_session=True,
                env=dict(os.environ, DISPLAY=self.display, HOME=self.home, XDG_RUNTIME_DIR=self.runtime))
            # The accessibility bus launcher is started on demand by this bus, into this bus's group.
            self._processes.append(process)
            os.close(write_end)
            write_end = -1
            self.bus_address = _read_line(read_end, 15, "the session bus")
        finally:
            bus_log.close()
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        if not self.bus_address:
            raise AssertionError("dbus-daemon gave no address")


def check_terminal(desktop, terminal):
    """Raises Unavailable unless the terminal opens a window on the desktop and runs a program in it."""
    if not os.access(terminal, os.X_OK):
        raise Unavailable(f"the terminal {terminal} is not installed (Debian package stterm)")
    marker = os.path.join(desktop.root, "terminal-ran")
    # Its exit code cannot tell: stterm may exit 1 when its child ends before it reads the child's output.
    process = desktop.start([terminal, "-t", "check", "-e", "/bin/sh", "-c", 'echo ran > "$0"', marker],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        output = process.communicate(timeout=20)[0]
    except subprocess.TimeoutExpired:
        end_group(process)
        raise Unavailable(f"{terminal} did not run a one-line command within 20 s")
    if not os.path.exists(marker):
        raise Unavailable(f"{terminal} cannot run here (exit {process.returncode}): "
                          + output.decode(errors="replace").strip()[-800:])
