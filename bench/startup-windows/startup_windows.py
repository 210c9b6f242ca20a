#!/usr/bin/env python3
"""Start-up of the Windows program under Wine beside a minimal Win32 window under the same Wine: the time
from starting each program to its window being mapped on a private X display, in one Wine prefix with its
server kept up, the programs taking turns; and the sizes of quelvano.exe and of its banner. One run per build (64-bit
and 32-bit). The minimal window is also started with one part of a start added at a time (the common
controls; the shell, dialog and COM libraries loaded at the start; the banner decoded by Windows' imaging
component), and each part's cost is printed as its time beyond the minimal window's. Prints figures;
asserts nothing about time.

    startup_windows.py --build BUILD_FOLDER [--build BUILD_FOLDER...] [--runs N]"""

import argparse
import json
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "ui", "win32", "wine"))

from wine_desktop import Unavailable, WineDesktop, end_group  # noqa: E402
from Xlib import X, Xatom, display  # noqa: E402

BANNER = os.path.join(HERE, "..", "..", "src", "resources", "banner.jpg")
GOAL_RATIO = 1.10
GOAL_BYTES = 1024 * 1024
SETTINGS = ("[MAIN]\r\nrsyncpath=/cygdrive/C/cygwin/bin/rsync.exe\r\nminttypath=C:\\cygwin\\bin\\mintty.exe\r\n"
            "[JOBS]\r\njobscount=1\r\njobsrc1=/cygdrive/C/Dados\r\njobdest1=/cygdrive/E/Backup/\r\n"
            "[RSYNC]\r\nexcludeexpcount=2\r\nexcludeexp0=*.tmp\r\nexcludeexp1=~*\r\n")


def window_name(x, window):
    for atom in (x.intern_atom("_NET_WM_NAME"), Xatom.WM_NAME):
        try:
            value = window.get_full_property(atom, X.AnyPropertyType)
        except Exception:  # the window went away
            return None
        if value and value.value:
            text = value.value
            return text.decode("utf-8", "replace") if isinstance(text, bytes) else str(text)
    return None


def start_once(wine, program, caption):
    """Seconds from starting the program to the mapping of the X window captioned `caption`."""
    x = display.Display(wine.display)
    root = x.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    x.sync()
    started = time.monotonic()
    process = wine.start(program)
    try:
        deadline = started + 60
        while True:
            while x.pending_events():
                event = x.next_event()
                if event.type == X.MapNotify and not event.override and event.event == root:
                    if window_name(x, event.window) == caption:
                        return time.monotonic() - started
            left = deadline - time.monotonic()
            if left <= 0 or process.poll() is not None:
                raise RuntimeError(f"{program} showed no window (exit code {process.poll()})")
            select.select([x.fileno()], [], [], min(left, 0.5))
    finally:
        end_group(process)
        x.close()


def measure(build, runs):
    with open(os.path.join(build, "wine-bench.json")) as file:
        paths = json.load(file)
    with WineDesktop(paths["arch"]) as wine:
        folder = wine.folder("Quelvano")
        program = os.path.join(folder, "quelvano.exe")
        shutil.copy(paths["program"], program)
        with open(os.path.join(folder, "quelvano.ini"), "w", newline="") as file:
            file.write(SETTINGS)
        candidates = [("quelvano.exe", program, "Quelvano - v1.0.0.5"),
                      ("minimal Win32 window", paths["minimal"], "Minimal Win32 window")]
        candidates += [(part, path, "Minimal Win32 window") for part, path in paths.get("parts", {}).items()]
        for _, path, caption in candidates:
            start_once(wine, path, caption)  # warms the caches; not counted
        # Taking turns, so that a change in the machine's load weighs on both alike.
        times = {name: [] for name, _, _ in candidates}
        for _ in range(runs):
            for name, path, caption in candidates:
                times[name].append(start_once(wine, path, caption))
    return {name: statistics.median(values) for name, values in times.items()}, os.path.getsize(paths["program"])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", required=True, help="a mingw build folder")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    for build in args.build:
        with open(os.path.join(build, "wine-bench.json")) as file:
            arch = json.load(file)["arch"]
        try:
            medians, size = measure(build, args.runs)
        except Unavailable as reason:
            print(f"{reason}: {arch[3:]}-bit start-up not measured ({build})")
            continue
        program, minimal = medians["quelvano.exe"], medians["minimal Win32 window"]
        ratio = program / minimal
        print(f"Start-up under {arch} Wine ({build}), median of {args.runs} starts each, on {os.cpu_count()} cores:")
        print(f"  {'quelvano.exe':<24}{program * 1000:>8.0f} ms to window")
        print(f"  {'minimal Win32 window':<24}{minimal * 1000:>8.0f} ms to window")
        for part, median in medians.items():
            if part not in ("quelvano.exe", "minimal Win32 window"):
                print(f"    + {part}: {(median - minimal) * 1000:+.0f} ms")
        print(f"  ratio {ratio:.2f}x (goal at most {GOAL_RATIO:.2f}x: {'met' if ratio <= GOAL_RATIO else 'not met'})")
        print(f"  quelvano.exe {size:,} bytes = {size / 1024 / 1024:.2f} MiB "
              f"(goal under 1 MiB: {'met' if size < GOAL_BYTES else 'not met'})")
    print(f"The banner inside it: {os.path.getsize(BANNER):,} bytes (the first version's: 4,467)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
