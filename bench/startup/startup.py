#!/usr/bin/env python3
"""Start-up figures of the program beside a minimal Qt Widgets window and two rsync front-ends: the time from
starting the program to its window being mapped, its resident memory once shown, and its CPU time over
idle seconds. Each program runs alone on a private X display; the figures are medians over the runs."""

import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "pylib"))

from desktop import PrivateDesktop, end_group  # noqa: E402
from process_figures import cpu_seconds, resident_mib  # noqa: E402
from Xlib import X, display  # noqa: E402

SETTLE = 1.0


def program_settings(folder):
    """A settled user's settings: three jobs, the usual patterns, both program paths."""
    lines = ["[MAIN]", "lastrun=01/01/00", "rsyncpath=/usr/bin/rsync", "minttypath=/usr/bin/stterm",
             "[JOBS]", "jobscount=3"]
    for k in range(1, 21):
        source, destination = ((f"/home/user/Pasta {k}", "/media/copia/") if k <= 3 else ("", ""))
        lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
    patterns = ["*.exe", "*.dll", "*.tmp", "~*", "Temporary Internet Files/*", ".~*"]
    lines += ["[RSYNC]", f"excludeexpcount={len(patterns)}"]
    lines += [f"excludeexp{i}={p}" for i, p in enumerate(patterns)]
    with open(os.path.join(folder, "quelvano.ini"), "w") as f:
        f.write("".join(line + "\n" for line in lines))


def start_once(desktop, argv, env, idle):
    """One start: seconds to the first mapped top-level window, MiB resident once shown, CPU s while idle."""
    x = display.Display(desktop.display)
    root = x.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    x.sync()
    log = open(os.path.join(desktop.root, "output.txt"), "ab")
    started = time.monotonic()
    process = desktop.start(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        mapped = None
        deadline = started + 30
        while mapped is None:
            while x.pending_events():
                e = x.next_event()
                if e.type == X.MapNotify and not e.override and e.event == root:
                    mapped = time.monotonic()
                    break
            if mapped is None:
                left = deadline - time.monotonic()
                if left <= 0 or process.poll() is not None:
                    raise RuntimeError(f"{argv[0]} showed no window (exit code {process.poll()})")
                select.select([x.fileno()], [], [], min(left, 0.5))
        time.sleep(SETTLE)
        memory = resident_mib(process.pid)
        before = cpu_seconds(process.pid)
        time.sleep(idle)
        idle_cpu = cpu_seconds(process.pid) - before
        if process.poll() is not None:
            raise RuntimeError(f"{argv[0]} ended while idle")
        return mapped - started, memory, idle_cpu
    finally:
        end_group(process)
        log.close()
        x.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--minimal", required=True, help="the built minimal_qt_window")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=5.0, help="idle seconds measured for CPU use")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quelvano-startup-")
    program = os.path.join(work, "quelvano")
    shutil.copy2(args.program, program)
    program_settings(work)

    # All four without the accessibility bridge, as on a desktop where no assistive tool runs.
    candidates = [("Quelvano", [program], {"LC_ALL": "C.UTF-8"}),
                  ("Minimal Qt 6 window", [os.path.abspath(args.minimal)], {}),
                  ("grsync", ["grsync"], {"NO_AT_BRIDGE": "1"}),
                  ("luckyBackup", ["luckybackup"], {"NO_AT_BRIDGE": "1"})]
    for name, argv, _ in candidates:
        if not shutil.which(argv[0]):
            print(f"{name}: not installed, left out", file=sys.stderr)
    candidates = [c for c in candidates if shutil.which(c[1][0])]
    runs = {name: [] for name, _, _ in candidates}
    try:
        with PrivateDesktop() as desktop:
            environments = {name: desktop.environment(**extra) for name, _, extra in candidates}
            for name, argv, _ in candidates:
                start_once(desktop, argv, environments[name], 0)  # warms the caches; not counted
            # Taking turns, so that a change in the machine's load weighs on all of them alike.
            for _ in range(args.runs):
                for name, argv, _ in candidates:
                    runs[name].append(start_once(desktop, argv, environments[name], args.idle))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    results = {name: [statistics.median(r[i] for r in figures) for i in range(3)]
               for name, figures in runs.items()}

    print(f"Start-up, median of {args.runs} starts each, on {os.cpu_count()} cores:")
    idle_title = f"CPU idle {args.idle:g} s (ms)"
    print(f"{'Program':<22}{'to window (ms)':>16}{'resident (MiB)':>16}{idle_title:>22}")
    for name, (shown, memory, idle_cpu) in results.items():
        print(f"{name:<22}{shown * 1000:>16.0f}{memory:>16.1f}{idle_cpu * 1000:>22.2f}")
    if "Quelvano" in results and "Minimal Qt 6 window" in results:
        q, m = results["Quelvano"], results["Minimal Qt 6 window"]
        print("Quelvano against the minimal Qt window: "
              f"time {100 * (q[0] / m[0] - 1):+.0f} %, memory {100 * (q[1] / m[1] - 1):+.0f} %, "
              f"idle CPU {1000 * (q[2] - m[2]):+.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
