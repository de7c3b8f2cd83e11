"""A real fault inside the run, carried by the real program to the fatal report: the
entry of "ErrorLog.htm", the stop box and exit status 1."""

import os
import pathlib
import pwd
import re
import shutil
import socket
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def source_line(relative, text):
    """The number of the first line of a source file that holds `text`."""
    lines = (SOURCE / relative).read_text().splitlines()
    return next(n for n, line in enumerate(lines, 1) if text in line)


def unescape_box(field):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "t": "\t"}.get(m[1], m[1]), field)


class FatalReportTest(unittest.TestCase):
    def setUp(self):
        self.binary = os.environ["ZELQROTUM_BINARY"]
        with open(self.binary, "rb") as program:
            if b"AddressSanitizer" in program.read():
                raise unittest.SkipTest("the sanitizer's shadow memory needs no address-space limit")
        if shutil.which("prlimit") is None:
            raise unittest.SkipTest("prlimit is not installed")
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def run_limited(self, settings, address_space):
        boxes = self.folder / "boxes.txt"
        env = dict(os.environ, ZELQROTUM_BOXES="record:" + str(boxes))
        env.pop("DEBUG", None)
        result = subprocess.run(["prlimit", "--as=%d" % address_space, self.binary, settings],
                                cwd=self.folder, env=env, capture_output=True, timeout=120)
        shown = boxes.read_bytes().decode("latin-1").split("\n")[:-1] if boxes.exists() else []
        return result, [line.split("\t") for line in shown]

    def test_memory_exhausted_reading_the_request_file(self):
        # A sparse request file far larger than the address space lets the program read.
        with open(self.folder / "zelqrotumcabe.csv", "wb") as request:
            request.truncate(4 << 30)
        result, boxes = self.run_limited("1,20123456786,secreto,S", 512 << 20)

        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, b"")
        calls = [
            "Called from FPARSEQUW (%d) in fparsequw.cpp"
            % source_line("comun/fparsequw.cpp", 'CallScope level("FPARSEQUW"'),
            "Called from LEODATOSENTRADA (%d) in zelqrotum.cpp"
            % source_line("client/zelqrotum.cpp", "run.ACABENT = FPARSEQUW("),
            "Called from MAIN (%d) in zelqrotum.cpp"
            % source_line("client/zelqrotum.cpp", "  LEODATOSENTRADA(run);"),
        ]
        error = "Error BASE/0  Memory error"

        log = (self.folder / "ErrorLog.htm").read_bytes().decode("latin-1")
        head, entry = log.split("<HR>\r\n", 1)
        self.assertTrue(head.startswith("<HTML><HEAD><TITLE>GKit Errors Log</TITLE>"))
        self.assertEqual(len(head), 504)
        lines = entry.split("\r\n")
        self.assertEqual(lines[0], '<p class="updated">Application: %s<br>'
                         % os.path.realpath(self.binary))
        self.assertEqual(lines[1], "Version: ZELQROTUM 2.1<br>")
        self.assertRegex(lines[2], r"^Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d<br>$")
        self.assertEqual(lines[3:8], [
            "Version: GKIT Ver. 2019.02.27<br>",
            "Alias in use:<br>",
            "Computer Name: %s<br>" % socket.gethostname(),
            "User Name: %s<br>" % pwd.getpwuid(os.geteuid()).pw_name,
            "Error: %s<br>" % error,
        ])
        self.assertEqual(lines[8:], ["</p>" + calls[0] + "<br>"]
                         + [call + "<br>" for call in calls[1:]] + [""])

        self.assertEqual(len(boxes), 1)
        look, title, text = boxes[0]
        self.assertEqual((look, title), ("error", "Program Error ZELQROTUM 2.1"))
        self.assertEqual(unescape_box(text),
                         "GKIT Ver. 2019.02.27\r\n" + error + "\r\n"
                         + "".join(call + "\r\n" for call in calls))


if __name__ == "__main__":
    unittest.main()
