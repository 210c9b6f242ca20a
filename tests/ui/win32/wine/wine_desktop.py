"""A private X display with a fresh Wine prefix of one size (win64 or win32) and a Wine server kept up for
the prefix's life, on which the window tests start the Windows program and the driver that works it."""

import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, os.pardir, "pylib"))
from desktop import PrivateDesktop, Unavailable, end_group, wait_until  # noqa: E402

__all__ = ["WineDesktop", "Driver", "DriverError", "Unavailable", "WineMissing", "wine_loader", "wait_until",
           "end_group"]

WINE_LOADER_PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts",
                                 "wine-loader")


class WineMissing(AssertionError):
    """Wine of the size asked for is not installed: a fault of the set-up, not a machine that cannot run it."""


def wine_loader(arch):
    """The Wine loader that runs programs of this size (win64 or win32) here, from scripts/wine-loader.

    Raises Unavailable, with the reason, where this machine cannot run that size at all, and WineMissing
    where it is only not installed."""
    probe = subprocess.run([WINE_LOADER_PROBE, arch], capture_output=True, text=True, timeout=60)
    if probe.returncode == 3:
        raise Unavailable(probe.stderr.strip())
    if probe.returncode != 0:
        raise WineMissing(probe.stderr.strip())
    return probe.stdout.strip()


class WineDesktop:
    """Xvfb, a Wine prefix made once (wineboot costs seconds) and a persistent Wine server.

    Windows programs see the prefix's C: drive; windows_path() names a file under it for them."""

    def __init__(self, arch, locale="pt_BR.UTF-8", zone="America/Sao_Paulo"):
        self.arch = arch
        self._locale = locale
        self._zone = zone
        # Asked first, so that a machine that cannot run this size makes no display or prefix.
        self.loader = wine_loader(arch)
        self._desktop = PrivateDesktop(session_bus=False)
        self.prefix = tempfile.mkdtemp(prefix="quelvano-wine-window-")
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self._server_up = False

    def __enter__(self):
        try:
            self._desktop.__enter__()
            self._boot()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def display(self):
        return self._desktop.display

    def environment(self, **extra):
        env = self._desktop.environment()
        env.update(WINEPREFIX=self.prefix, WINEARCH=self.arch, WINELOADER=self.loader, WINEDEBUG="-all",
                   # No Mono or Gecko: their set-up costs seconds, and nothing here needs them. No debugger
                   # on a crash: it would wait for an answer instead of letting the test fail.
                   WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d",
                   LC_ALL=self._locale, TZ=self._zone)
        env.update(extra)
        return env

    def _boot(self):
        if not shutil.which("wineserver"):
            raise WineMissing("Wine is not installed (scripts/install-deps)")
        # A server that stays up lets each program start in well under a second instead of several. It is
        # started in the background and returns once it holds the prefix: a client started beside a server
        # still starting may start a second one, whose lost race removes the folder the client was told.
        subprocess.run(["wineserver", "-p"], env=self.environment(), check=True, timeout=60,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._server_up = True
        # The services wineboot starts keep its output channels open, so they go to a file.
        with tempfile.TemporaryFile() as log:
            booted = subprocess.run([self.loader, "wineboot.exe", "-u"], env=self.environment(), stdout=log, stderr=log,
                                    timeout=180)
            if booted.returncode != 0 or not os.path.isdir(self.drive_c):
                log.seek(0)
                raise AssertionError(f"wineboot could not make a {self.arch} prefix: "
                                     + log.read().decode(errors="replace")[-800:])

    def start(self, program, *arguments, **extra_env):
        """Starts a Windows program on this desktop in a session of its own."""
        return self._desktop.start([self.loader, program, *arguments], env=self.environment(**extra_env),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def windows_path(self, path):
        """The name a Windows program gives a file under this prefix's C: drive."""
        relative = os.path.relpath(path, self.drive_c)
        if relative.startswith(".."):
            raise ValueError(f"{path} is not on the C: drive of the prefix")
        return "C:\\" + relative.replace("/", "\\") if relative != "." else "C:\\"

    def folder(self, *parts):
        """A fresh folder under the C: drive."""
        path = os.path.join(self.drive_c, *parts)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def close(self):
        if self._server_up:
            # Ends this prefix's own Wine processes; the prefix is private to this run.
            subprocess.run(["wineserver", "-k"], env=self.environment(), capture_output=True, timeout=30)
            self._server_up = False
        self._desktop.close()
        shutil.rmtree(self.prefix, ignore_errors=True)


class DriverError(AssertionError):
    pass


class Driver:
    """The window driver, started once and kept running: each call sends one command line and reads the
    one line of JSON it answers."""

    def __init__(self, wine, driver_program):
        self._process = wine._desktop.start([wine.loader, driver_program, "serve"], env=wine.environment(),
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL)

    def __call__(self, *words, timeout=60):
        line = "\t".join(str(word) for word in words) + "\n"
        self._process.stdin.write(line.encode())
        self._process.stdin.flush()
        answer = self._read_line(timeout)
        if not answer:
            raise DriverError(f"the driver ended without answering {words[0]} (exit {self._process.poll()})")
        result = json.loads(answer)
        if "error" in result:
            raise DriverError(f"{words[0]}: {result['error']}")
        return result

    def _read_line(self, timeout):
        deadline = time.monotonic() + timeout
        data = b""
        fd = self._process.stdout.fileno()
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise DriverError(f"the driver did not answer within {timeout} s")
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            data += chunk
        return data.decode("utf-8").strip()

    def close(self):
        if self._process.poll() is None:
            self._process.stdin.close()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                end_group(self._process)
