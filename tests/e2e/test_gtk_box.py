"""A real GTK message box under Xvfb: shown, found by its title, closed with Return,
without changing the process's locale."""

import os
import shutil
import subprocess
import tempfile
import unittest

from support import program_command
from xdisplay import find_window, start_xvfb, stop, xdotool

TITLE = "ZELQROTUM caja de prueba"


class GtkBoxTest(unittest.TestCase):
    def setUp(self):
        self.demo = os.environ.get("ZELQROTUM_BOX_DEMO")
        if not self.demo:
            raise unittest.SkipTest("ZELQROTUM_BOX_DEMO not given")
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(tool + " is not installed")
        self.xvfb, self.display = start_xvfb()
        self.addCleanup(stop, self.xvfb)

    def test_warning_box_shows_and_closes_with_return(self):
        # A user's locale that GTK would take over unless told not to.
        env = dict(os.environ, DISPLAY=self.display, ZELQROTUM_BOXES="gui", NO_AT_BRIDGE="1",
                   LC_ALL="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        # A file, not a pipe: helpers that GTK starts may keep a pipe open after the box ends.
        output = tempfile.TemporaryFile()
        self.addCleanup(output.close)
        box = subprocess.Popen(program_command(self.demo, [TITLE]), env=env, stdout=output,
                               stderr=subprocess.STDOUT)
        self.addCleanup(stop, box)
        window = find_window(self.display, TITLE, box)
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
