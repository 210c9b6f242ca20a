#!/usr/bin/env python3
"""Where the program's start-up goes, beside the minimal Qt window's: each runs once under callgrind on a
private X display until it is asked to end, and the instructions of each part of the start are printed as
a share of the whole. Instructions, not seconds: the same for the same build on any load."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "pylib"))

from desktop import PrivateDesktop, end_group  # noqa: E402
from startup import program_settings  # noqa: E402

# The parts of a start, each by the function whose inclusive count it is.
PARTS = [
    ("loading and linking the libraries", r"_dl_start \["),
    ("QApplication", r"QApplication::QApplication\(int&, char\*\*, int\)"),
    ("the font database (fontconfig)", r"FcInitLoadConfigAndFonts \["),
    ("the window's controls, both tabs", r"TForm1::createControls\(\)"),
    ("the banner (JPEG)", r"quelvano::bannerPicture\(\)"),
    ("the window's icon (PNG)", r"quelvano::programIcon\(\)"),
    ("the settings file", r"quelvano::LoadSettings"),
]


def profile(desktop, argv, env, out):
    process = desktop.start(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, *argv], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Well past the window's first paint under valgrind, then asked to end as a session would.
    time.sleep(20)
    os.killpg(process.pid, 2)
    try:
        process.wait(timeout=30)
    finally:
        end_group(process)
    annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                               capture_output=True, text=True, check=True).stdout
    counts = {}
    total = int(re.search(r"^([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", annotated, re.M).group(1).replace(",", ""))
    for name, pattern in PARTS:
        found = re.search(r"^\s*([\d,]+) \([\d. ]+%\)\s+\S*" + pattern, annotated, re.M)
        counts[name] = int(found.group(1).replace(",", "")) if found else 0
    return total, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--minimal", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quelvano-shares-") as work, PrivateDesktop() as desktop:
        program_settings(work)
        # The settings file the program takes is the one beside it.
        program = os.path.join(work, "quelvano")
        shutil.copy2(args.program, program)
        mine, parts = profile(desktop, [program], desktop.environment(LC_ALL="C.UTF-8"),
                              os.path.join(work, "program.out"))
        minimal, minimal_parts = profile(desktop, [os.path.abspath(args.minimal)], desktop.environment(),
                                         os.path.join(work, "minimal.out"))
    print(f"Start-up instructions: the program {mine / 1e6:.1f} M, the minimal window {minimal / 1e6:.1f} M "
          f"({mine / minimal:.2f} times)")
    print("| Part | The program | Its share | The minimal window |")
    print("|---|---|---|---|")
    for name, _ in PARTS:
        theirs = minimal_parts[name]
        print(f"| {name} | {parts[name] / 1e6:.1f} M | {100 * parts[name] / mine:.1f} % | "
              f"{theirs / 1e6:.1f} M |" if theirs else
              f"| {name} | {parts[name] / 1e6:.1f} M | {100 * parts[name] / mine:.1f} % | – |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
