"""The Windows program's real message boxes (MessageBoxA) under Wine and Xvfb, with the boxes
left at their default: each box found by its title, its look told by its icon in a screenshot,
closed with Return; then the program's exit status.

The boxes need a Wine desktop with a display, so the test makes a Wine prefix of its own
whose first program starts with Xvfb's display."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from support import (BINARY, ON_WINE, ProgramTest, certificates, closed_port, host_path,
                     wine_environment)
from xdisplay import find_window, start_xvfb, stop, xdotool

USAGE_TITLE = "^ZELQROTUM VERSION ZELQROTUM 2\\.1  COMPILACION "
VERSION_TITLE = "^ZELQROTUM 2\\.1$"
# name, settings, request file, the boxes in order as (title pattern, look)
CASES = [
    ("usage text", "/?", None, [(USAGE_TITLE, "plain")]),
    ("failed connection, not silent", "1,33123456789,pw,N", b"20150701,20150731,30712345678\r\n",
     [(VERSION_TITLE, "error"), (VERSION_TITLE, "warning")]),
]


def pixels(rgb):
    return [rgb[i:i + 3] for i in range(0, len(rgb) - 2, 3)]


def has_text(rgb):
    return any(max(pixel) < 64 for pixel in pixels(rgb))


def icon_look(rgb):
    """A box's look from the colours of its screenshot: the stop icon is red, the
    exclamation icon yellow, and a plain box holds neither colour."""
    red = sum(1 for r, g, b in pixels(rgb) if r > 180 and g < 100 and b < 100)
    yellow = sum(1 for r, g, b in pixels(rgb) if r > 180 and g > 160 and b < 100)
    if red + yellow < 20:
        return "plain"
    if red > 100 and red > 2 * yellow:
        return "error"
    if yellow > 100 and yellow > 2 * red:
        return "warning"
    return "unclear (red %d, yellow %d pixels)" % (red, yellow)


@unittest.skipUnless(ON_WINE, "the Windows build's boxes")
class WindowsBoxTest(ProgramTest):
    @classmethod
    def setUpClass(cls):
        for tool in ("Xvfb", "xdotool", "import", "wine", "wineserver"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(tool + " is not installed")
        xvfb, cls.display = start_xvfb()
        cls.addClassCleanup(stop, xvfb)
        cls.prefix = tempfile.mkdtemp(prefix="zelqrotum-wine-")
        cls.addClassCleanup(shutil.rmtree, cls.prefix, True)
        cls.addClassCleanup(cls.end_wine)
        cls.output = tempfile.TemporaryFile()
        cls.addClassCleanup(cls.output.close)
        # Output to a file, not a pipe: the service processes that the first program of a
        # prefix starts keep their caller's pipes open.
        subprocess.run(["wine", "wineboot", "--init"], env=cls.wine(), stdin=subprocess.DEVNULL,
                       stdout=cls.output, stderr=subprocess.STDOUT, timeout=300, check=True)

    @classmethod
    def wine(cls, **env):
        return dict(os.environ, **wine_environment(), WINEPREFIX=cls.prefix, DISPLAY=cls.display,
                    **env)

    @classmethod
    def end_wine(cls):
        for option in ("-k", "-w"):
            subprocess.run(["wineserver", option], env=cls.wine(), timeout=120)

    def screenshot(self, window):
        """The window's pixels once it is drawn: its text is there (dark pixels), and they
        are the same in two shots a moment apart."""
        shots = [None]
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            shots.append(subprocess.run(
                ["import", "-display", self.display, "-window", window, "-depth", "8", "rgb:-"],
                capture_output=True, timeout=60, check=True).stdout)
            if shots[-1] == shots[-2] and has_text(shots[-1]):
                break
            time.sleep(0.3)
        return shots[-1]

    def test_boxes_are_found_by_title_show_their_look_and_close(self):
        for name, settings, request, boxes in CASES:
            with self.subTest(name):
                if request is not None:
                    self.ws.write("zelqrotumcabe.csv", request)
                env = self.wine(ZELQROTUM_CA_FILE=host_path(certificates().ca),
                                ZELQROTUM_HOST_PRODUCCION="127.0.0.1:%d" % closed_port())
                env.pop("ZELQROTUM_BOXES", None)
                program = subprocess.Popen(["wine", BINARY, settings], cwd=self.ws.cwd, env=env,
                                           stdin=subprocess.DEVNULL, stdout=self.output,
                                           stderr=subprocess.STDOUT)
                self.addCleanup(stop, program)
                shown = []
                for title, look in boxes:
                    window = find_window(self.display, title, program, other_than=shown)
                    self.assertIsNotNone(window, "no box titled %r" % title)
                    shown.append(window)
                    self.assertEqual(icon_look(self.screenshot(window)), look, title)
                    xdotool(self.display, "windowfocus", "--sync", window)
                    xdotool(self.display, "key", "Return")
                self.assertEqual(program.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
