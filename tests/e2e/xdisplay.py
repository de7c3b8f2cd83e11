"""An X display of its own for the tests that show real boxes: Xvfb, and xdotool on it."""

import os
import subprocess
import time
import unittest


def start_xvfb():
    """Starts Xvfb on a free display; gives the process and the display name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        xvfb.kill()
        xvfb.wait()
        raise unittest.SkipTest("Xvfb did not start")
    return xvfb, ":" + number


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=30)


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def find_window(display, title, process, other_than=()):
    """The id of a shown window whose name matches the pattern `title` (and is none of
    `other_than`), or None when the process ended, or a minute passed, without showing one."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None:
        search = xdotool(display, "search", "--onlyvisible", "--name", title)
        found = [w for w in search.stdout.split() if w not in other_than]
        if found:
            return found[0]
        time.sleep(0.2)
    return None
