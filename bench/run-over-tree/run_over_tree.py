#!/usr/bin/env python3
"""A run of 20 jobs over a tree of 10,000 small files, through the real terminal and the real rsync, against
the same 20 rsync commands run one after another by a shell script: plain, each in the terminal, and each in
the terminal after the dry run the program looks at a job with. The terminal script is the run without the
look; the program runs with it. Then one job of 100,000 small files in which nothing changed, the program
against the same job in the terminal.

The program is driven as a user would: a click on "Sincronizar Agora", and the run's end seen when the log
turns aqua on screen. Nothing asks the program anything while it runs, so its CPU time is its own."""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
sys.path.insert(0, os.path.join(ROOT, "tests", "pylib"))

from desktop import PrivateDesktop, end_group, wait_until  # noqa: E402
from process_figures import cpu_seconds  # noqa: E402
from Xlib import X, display  # noqa: E402

TERMINAL = "/usr/bin/stterm"
RSYNC = "/usr/bin/rsync"
PATTERNS = ["*.tmp", "~*"]
JOBS = 20
FILES_PER_JOB = 500
BIG_FOLDERS, FILES_PER_BIG_FOLDER = 100, 1000
YELLOW, AQUA = (255, 255, 0), (0, 255, 255)


def make_tree(root):
    """20 folders of 500 small files each, in 10 subfolders, of 100 to 2,100 bytes."""
    sources = []
    for j in range(1, JOBS + 1):
        source = os.path.join(root, "arvore", f"parte {j:02d}")
        for i in range(FILES_PER_JOB):
            folder = os.path.join(source, f"sub{i % 10}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"arquivo {i:03d}.txt"), "wb") as f:
                f.write((f"{j}:{i} " * 400)[: 100 + (i * 37 + j * 11) % 2000].encode())
        sources.append(source)
    return sources


def make_big_tree(root):
    """One folder of 100,000 files of 100 bytes, in 100 subfolders."""
    source = os.path.join(root, "grande")
    for d in range(BIG_FOLDERS):
        folder = os.path.join(source, f"pasta {d:03d}")
        os.makedirs(folder)
        for i in range(FILES_PER_BIG_FOLDER):
            with open(os.path.join(folder, f"{i:04d}.txt"), "wb") as f:
                f.write(f"{d}:{i} ".ljust(100, "x").encode())
    return source


def job_arguments(row, source, destination):
    """What the program gives the terminal for a job: the title, then rsync and its words."""
    words = [RSYNC, "--delete-before", "-av"]
    for p in PATTERNS:
        words += ["--exclude", p]
    return ["-t", f"Sincronismo Iniciado - Aguarde (Tarefa{row})", "-e"] + words + [source, destination]


def write_settings(folder, sources, destination):
    lines = ["[MAIN]", "lastrun=01/01/00", f"rsyncpath={RSYNC}", f"minttypath={TERMINAL}", "[JOBS]",
             f"jobscount={len(sources)}"]
    for k, source in enumerate(sources, 1):
        lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
    lines += ["[RSYNC]", f"excludeexpcount={len(PATTERNS)}"]
    lines += [f"excludeexp{i}={p}" for i, p in enumerate(PATTERNS)]
    with open(os.path.join(folder, "quelvano.ini"), "w") as f:
        f.write("".join(line + "\n" for line in lines))


def look_arguments(source, destination):
    """What the program runs itself before each job's terminal: the job as a dry run that itemizes."""
    words = [RSYNC, "--delete-before", "-a", "-n", "-ii"]
    for p in PATTERNS:
        words += ["--exclude", p]
    return words + [source, destination]


def write_script(path, sources, destination, through_terminal, looked=False):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n")
        for row, source in enumerate(sources, 1):
            if looked:
                f.write(" ".join(shlex.quote(w) for w in look_arguments(source, destination)) + " >/dev/null\n")
            words = job_arguments(row, source, destination)
            words = [TERMINAL] + words if through_terminal else words[3:]
            f.write(" ".join(shlex.quote(w) for w in words) + "\n")
    os.chmod(path, 0o755)


def forget_drives(app):
    try:
        os.remove(os.path.join(app, "quelvano.discos"))
    except FileNotFoundError:
        pass


def empty(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


class Screen:
    def __init__(self, name):
        self.x = display.Display(name)
        self.root = self.x.screen().root

    def colour(self, x, y):
        pixel = self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return pixel[2], pixel[1], pixel[0]


def controls_on_screen(desktop, program, env):
    """Where the button and the log lie, asked once of the accessibility interface of a first start."""
    desktop.enter()
    import pyatspi  # noqa: F401  (needs the desktop's buses in the environment)
    from window import Window
    process = desktop.start([program], env=dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        w = Window(process)
        boxes = []
        for role, name in (("push button", "Sincronizar Agora"), ("text", "Registro de Atividades")):
            box = w.find(role, name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            boxes.append((box.x, box.y, box.width, box.height))
        w.close_connection()
        return boxes
    finally:
        end_group(process)


def program_run(screen, process, button, log, timeout):
    """Clicks the button; returns the wall time until the log turns aqua and the program's CPU time."""
    bx, by, bw, bh = button
    lx, ly, lw, lh = log
    spot = (lx + lw - 6, ly + lh - 6)
    from Xlib.ext import xtest
    cpu = cpu_seconds(process.pid)
    started = time.monotonic()
    xtest.fake_input(screen.x, X.MotionNotify, x=bx + bw // 2, y=by + bh // 2)
    xtest.fake_input(screen.x, X.ButtonPress, 1)
    xtest.fake_input(screen.x, X.ButtonRelease, 1)
    screen.x.sync()
    wait_until(lambda: screen.colour(*spot) == YELLOW, 10, "the log to turn yellow", interval=0.005)
    wait_until(lambda: screen.colour(*spot) == AQUA, timeout, "the log to turn aqua", interval=0.005)
    return time.monotonic() - started, cpu_seconds(process.pid) - cpu


def script_run(desktop, script):
    started = time.monotonic()
    # Its exit code cannot tell: stterm may exit 1 when rsync ends before it reads rsync's last output.
    subprocess.run([script], env=desktop.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - started


def check_copy(destination, way, files=JOBS * FILES_PER_JOB):
    # The program also leaves the marker that ties each destination to its drive.
    copied = sum(len([f for f in found if f != ".quelvano-disco"]) for _, _, found in os.walk(destination))
    if copied != files:
        raise RuntimeError(f"{way} copied {copied} files, not {files}")


def start_program(desktop, screen, program, env, button, log):
    process = desktop.start([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: screen.colour(log[0] + 6, log[1] + 6) not in (YELLOW, AQUA)
               and screen.colour(button[0] + 2, button[1] + button[3] // 2) != (0, 0, 0), 20,
               "the program's window")
    time.sleep(1)
    return process


def unchanged_job(work, desktop, screen, env, args, button, log):
    """One job of 100,000 files already in its destination: the program against the job in the terminal."""
    source = make_big_tree(work)
    destination = os.path.join(work, "copia grande") + "/"
    os.makedirs(destination)
    app = os.path.join(work, "programa grande")
    os.makedirs(app)
    program = os.path.join(app, "quelvano")
    shutil.copy2(args.program, program)
    write_settings(app, [source], destination)
    in_terminal = os.path.join(work, "job-in-terminal.sh")
    write_script(in_terminal, [source], destination, through_terminal=True)
    files = BIG_FOLDERS * FILES_PER_BIG_FOLDER
    process = start_program(desktop, screen, program, env, button, log)
    try:
        program_run(screen, process, button, log, timeout=600)  # the first copy, which ties the drive
        check_copy(destination, "the program's first run", files)
        figures = {"terminal": [], "program": [], "cpu": []}
        for _ in range(args.runs):
            figures["terminal"].append(script_run(desktop, in_terminal))
            wall, cpu = program_run(screen, process, button, log, timeout=600)
            figures["program"].append(wall)
            figures["cpu"].append(cpu)
        check_copy(destination, "the program", files)
    finally:
        end_group(process)
    return {k: statistics.median(v) for k, v in figures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built quelvano")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quelvano-run-bench-")
    try:
        sources = make_tree(work)
        destination = os.path.join(work, "copia") + "/"
        app = os.path.join(work, "programa")
        os.makedirs(app)
        program = os.path.join(app, "quelvano")
        shutil.copy2(args.program, program)
        write_settings(app, sources, destination)
        plain, in_terminal = os.path.join(work, "jobs.sh"), os.path.join(work, "jobs-in-terminal.sh")
        looked = os.path.join(work, "jobs-in-terminal-looked.sh")
        write_script(plain, sources, destination, through_terminal=False)
        write_script(in_terminal, sources, destination, through_terminal=True)
        write_script(looked, sources, destination, through_terminal=True, looked=True)

        with PrivateDesktop() as desktop:
            env = desktop.environment(LC_ALL="C.UTF-8")
            button, log = controls_on_screen(desktop, program, env)
            screen = Screen(desktop.display)
            process = start_program(desktop, screen, program, env, button, log)
            try:
                empty(destination)
                script_run(desktop, plain)  # warms the caches; not counted
                figures = {"script": [], "terminal": [], "looked": [], "program": [], "cpu": []}
                for _ in range(args.runs):
                    empty(destination)
                    figures["script"].append(script_run(desktop, plain))
                    check_copy(destination, "the script")
                    empty(destination)
                    figures["terminal"].append(script_run(desktop, in_terminal))
                    check_copy(destination, "the script through the terminal")
                    empty(destination)
                    figures["looked"].append(script_run(desktop, looked))
                    check_copy(destination, "the script through the terminal with the looks")
                    empty(destination)
                    # Each run copies into a fresh destination folder: a new one, not the tied one whose
                    # marker went with the old folder, which the program would ask about.
                    forget_drives(app)
                    wall, cpu = program_run(screen, process, button, log, timeout=600)
                    figures["program"].append(wall)
                    figures["cpu"].append(cpu)
                    check_copy(destination, "the program")
            finally:
                end_group(process)
            big = unchanged_job(work, desktop, screen, env, args, button, log)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    m = {k: statistics.median(v) for k, v in figures.items()}
    print(f"A run of {JOBS} jobs over {JOBS * FILES_PER_JOB} files, median of {args.runs} runs, "
          f"on {os.cpu_count()} cores:")
    print(f"  shell script, rsync alone:            {m['script']:7.2f} s")
    print(f"  shell script, each rsync in stterm:   {m['terminal']:7.2f} s   (the jobs without the look)")
    print(f"  the same, each after the dry run the program looks with: {m['looked']:7.2f} s")
    print(f"  Quelvano, click to aqua log:          {m['program']:7.2f} s "
          f"({100 * (m['program'] / m['script'] - 1):+.1f} % on rsync alone, "
          f"{100 * (m['program'] / m['looked'] - 1):+.1f} % on the looked terminal script)")
    print(f"  the guarded run against the plain one: {m['program'] / m['terminal']:7.2f} x   (goal: at most 1.25 x)")
    print(f"  Quelvano's own CPU time while jobs run: {m['cpu']:.3f} s, {m['cpu'] / JOBS:.4f} s a job "
          f"(goal: under 0.05 s a job)")
    print(f"One job of {BIG_FOLDERS * FILES_PER_BIG_FOLDER} files in which nothing changed, median of {args.runs}:")
    print(f"  rsync in stterm:                      {big['terminal']:7.2f} s")
    print(f"  Quelvano, click to aqua log:          {big['program']:7.2f} s   "
          f"{big['program'] / big['terminal']:.2f} x (goal: at most 2.0 x)")
    print(f"  Quelvano's own CPU time:              {big['cpu']:.3f} s, {100 * big['cpu'] / big['program']:.1f} % "
          f"of a core (reading the look's list of every item, rsync's log and the progress)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
