#!/usr/bin/env python3
"""Run by sshd in place of the command a client asked for: runs that command, handing it what the client sends at
a fixed rate, as a slow link would, and adds the number of bytes handed on to a file when the command ends.
Arguments: bytes per second, the file to add the count to."""

import os
import subprocess
import sys
import threading
import time

rate = int(sys.argv[1])
count_file = sys.argv[2]
command = subprocess.Popen(["/bin/sh", "-c", os.environ.get("SSH_ORIGINAL_COMMAND", "")], stdin=subprocess.PIPE)
# Only the command writes to the client: the session ends when it does.
os.close(1)
relayed = 0


def relay():
    global relayed
    try:
        while data := os.read(0, 8192):
            command.stdin.write(data)
            command.stdin.flush()
            relayed += len(data)
            time.sleep(len(data) / rate)
        command.stdin.close()
    except (BrokenPipeError, ValueError):
        pass


threading.Thread(target=relay, daemon=True).start()
status = command.wait()
with open(count_file, "a") as f:
    f.write(f"{relayed}\n")
os._exit(status)
