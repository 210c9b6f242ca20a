#!/usr/bin/env python3
"""Takes the pictures of the Windows program's three tabs for docs/, from the real quelvano.exe under Wine
with Wine's MS Sans Serif (Debian package fonts-wine), on a private X display.

The program runs from C:\\Quelvano in a fresh Wine prefix, with a settings file beside it that holds two
jobs over folders on the C: drive and a few exclusion patterns. Wine has no Cygwin, so the terminal and
rsync are the test stand-ins: the terminal runs a moment and ends, and rsync's check finds nothing left to
copy. "Sincronizar Agora" and the tabs are clicked with the pointer, and the Sincronismo tab is taken once
the log reads "processo finalizado" on aqua. Any step that does not happen ends the script with an error
and no picture is replaced."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "ui", "win32", "wine"))

from wine_desktop import Driver, Unavailable, WineDesktop, wait_until  # noqa: E402

AQUA = (0, 255, 255)
TABS = ["windows-sincronismo.png", "windows-trabalhos.png", "windows-configuracoes.png"]
JOBS = [("/cygdrive/C/Users/ana/Documentos", "/cygdrive/E/Backup/"),
        ("/cygdrive/C/Users/ana/Fotos", "/cygdrive/E/Backup/")]
PATTERNS = ["*.tmp", "~*", "Thumbs.db", "Temporary Internet Files/*"]
FOLDERS = ["Users/ana/Documentos", "Users/ana/Fotos"]


class StepFailed(Exception):
    pass


def settings_bytes():
    lines = ["[MAIN]", "rsyncpath=/cygdrive/C/cygwin/bin/rsync.exe", "minttypath=C:\\cygwin\\bin\\mintty.exe",
             "[JOBS]", f"jobscount={len(JOBS)}"]
    for k, (source, destination) in enumerate(JOBS, 1):
        lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
    lines += ["[RSYNC]", f"excludeexpcount={len(PATTERNS)}"]
    lines += [f"excludeexp{i}={pattern}" for i, pattern in enumerate(PATTERNS)]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def click(wine, rect):
    x, y = rect["left"] + rect["width"] // 2, rect["top"] + rect["height"] // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=wine.environment(),
                   check=True, timeout=20)


def shoot(wine, driver, path):
    """The window's place on the screen, pointer away."""
    subprocess.run(["xdotool", "mousemove", "2", "2"], env=wine.environment(), check=True, timeout=10)
    time.sleep(0.5)  # a last repaint after the pointer left
    window = driver("window")
    geometry = f"{window['width']}x{window['height']}+{window['left']}+{window['top']}"
    subprocess.run(["import", "-window", "root", "-crop", geometry, "+repage",
                    "-define", "png:exclude-chunks=date,time", path],
                   env=wine.environment(), check=True, timeout=30)


def take(build, work):
    with open(os.path.join(build, "wine-window.json")) as file:
        paths = json.load(file)
    with open(os.path.join(build, "wine-arch.txt")) as file:
        arch = file.read().strip()
    with WineDesktop(arch) as wine:
        driver = Driver(wine, paths["driver"])
        try:
            cygwin = wine.folder("cygwin", "bin")
            shutil.copy(paths["terminal"], os.path.join(cygwin, "mintty.exe"))
            shutil.copy(paths["rsync"], os.path.join(cygwin, "rsync.exe"))
            for relative in FOLDERS:
                with open(os.path.join(wine.folder(*relative.split("/")), "leia-me.txt"), "w") as file:
                    file.write("dados\n")
            # The backup drive: a folder that E: stands for.
            backup = os.path.join(work, "backup-drive", "Backup")
            os.makedirs(backup)
            os.symlink(os.path.dirname(backup), os.path.join(wine.prefix, "dosdevices", "e:"))

            program_folder = wine.folder("Quelvano")
            program = os.path.join(program_folder, "quelvano.exe")
            shutil.copy(paths["program"], program)
            with open(os.path.join(program_folder, "quelvano.ini"), "wb") as file:
                file.write(settings_bytes())
            wine.start(program, QUELVANO_STANDIN_SLEEP_MS="800")
            if not driver("wait-window", 30000)["visible"]:
                raise StepFailed("the window was not shown")

            click(wine, driver("screen-rect", "button_backup"))
            wait_until(lambda: "processo finalizado" in driver("text", "MemoLog")["text"], 60, "the run's end")
            def log_is_aqua():
                pixel = driver("pixel", "MemoLog", 620, 250)
                return (pixel["red"], pixel["green"], pixel["blue"]) == AQUA
            wait_until(log_is_aqua, 10, "the log to turn aqua")
            print("The run's log:\n" + driver("text", "MemoLog")["text"].replace("\r\n", "\n").rstrip())
            pictures = []
            for index, name in enumerate(TABS):
                if index:
                    click(wine, driver("tab-rect", index))
                    wait_until(lambda: driver("tab-display")["selected"] == index, 10, f"the tab {name}")
                path = os.path.join(work, name)
                shoot(wine, driver, path)
                pictures.append(path)
            rows = [row["cells"] for row in driver("grid")["rows"]]
            if len(rows) != 1 + len(JOBS):
                raise StepFailed(f"the grid shows {rows}")
            driver("close")
            driver("wait-closed", 15000)
            return pictures
        finally:
            driver.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="a mingw build folder with the window and its driver")
    parser.add_argument("--out", required=True, help="the folder the pictures go to")
    args = parser.parse_args()
    for tool in ("import", "xdotool", "wineserver"):
        if not shutil.which(tool):
            print(f"screenshots-windows: {tool} is missing; run scripts/install-deps", file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="quelvano-screenshots-windows-")
    try:
        pictures = take(args.build, work)
        os.makedirs(args.out, exist_ok=True)
        for path in pictures:
            shutil.move(path, os.path.join(args.out, os.path.basename(path)))
            print(os.path.join(args.out, os.path.basename(path)))
        return 0
    except (StepFailed, AssertionError, Unavailable) as error:
        print(f"screenshots-windows: FAILED: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
