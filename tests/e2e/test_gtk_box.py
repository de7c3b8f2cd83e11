"""A real GTK message box under Xvfb: shown, found by its title, closed with Return,
without changing the process's locale."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

TITLE = "ZELQROTUM caja de prueba"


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


class GtkBoxTest(unittest.TestCase):
    def setUp(self):
        self.demo = os.environ.get("ZELQROTUM_BOX_DEMO")
        if not self.demo:
            raise unittest.SkipTest("ZELQROTUM_BOX_DEMO not given")
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(tool + " is not installed")
        self.xvfb, self.display = start_xvfb()
        self.addCleanup(self.stop, self.xvfb)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()

    def find_window(self, box):
        """The box's window id, or None when the program ended without showing one."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and box.poll() is None:
            found = xdotool(self.display, "search", "--name", TITLE).stdout.split()
            if found:
                return found[0]
            time.sleep(0.2)
        return None

    def test_warning_box_shows_and_closes_with_return(self):
        # A user's locale that GTK would take over unless told not to.
        env = dict(os.environ, DISPLAY=self.display, ZELQROTUM_BOXES="gui", NO_AT_BRIDGE="1",
                   LC_ALL="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        # A file, not a pipe: helpers that GTK starts may keep a pipe open after the box ends.
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        box = subprocess.Popen([self.demo, TITLE], env=env, stdout=output,
                               stderr=subprocess.STDOUT)
        self.addCleanup(self.stop, box)
        window = self.find_window(box)
        if window is None and box.wait() == 77:
            raise unittest.SkipTest("built without GTK")
        output.seek(0)
        self.assertIsNotNone(window, output.read())
        xdotool(self.display, "windowfocus", "--sync", window)
        xdotool(self.display, "key", "Return")
        self.assertEqual(box.wait(timeout=60), 0)
        output.seek(0)
        self.assertIn(b"locale C\n", output.read())
        self.assertEqual(xdotool(self.display, "search", "--name", TITLE).stdout, "")


if __name__ == "__main__":
    unittest.main()
