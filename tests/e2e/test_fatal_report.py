"""Real faults inside the run, carried by the real program to the fatal report: the entry
of "ErrorLog.htm", the stop box and exit status 1. Memory runs out under an address-space
limit, once while the request file is read and once while the registry download keeps an
answer that is no archive, inside the download's guard."""

import os
import pathlib
import pwd
import shutil
import socket

from support import ERROR, ServiceTest, VERSION, WINE_ADDRESS_SPACE, not_on_wine

SOURCE = pathlib.Path(__file__).resolve().parents[2]
ADDRESS_SPACE = ["prlimit", "--as=%d" % (512 << 20)]
HUGE = 4 << 30
SETTINGS = "1,20123456786,secreto,S"


def source_line(relative, text):
    """The number of the first line of a source file that holds `text`."""
    lines = (SOURCE / relative).read_text().splitlines()
    return next(n for n, line in enumerate(lines, 1) if text in line)


def called_from(name, relative, text):
    return "Called from %s (%d) in %s" % (name, source_line(relative, text),
                                          pathlib.Path(relative).name)


@not_on_wine(WINE_ADDRESS_SPACE)
class FatalReportTest(ServiceTest):
    def setUp(self):
        super().setUp()
        with open(os.environ["ZELQROTUM_BINARY"], "rb") as program:
            if b"__asan_init" in program.read():
                self.skipTest("the sanitizer's shadow memory takes more than the limit")
        if shutil.which("prlimit") is None:
            self.skipTest("prlimit is not installed")

    def assertFatalReport(self, run, error, calls):
        self.assertEqual(run.status, 1, run.stderr)
        self.assertEqual(run.stderr, b"")
        box_text = "GKIT Ver. 2019.02.27\r\n%s\r\n%s" % (error, "".join(c + "\r\n" for c in calls))
        self.assertEqual(run.boxes, [(ERROR, b"Program Error " + VERSION, box_text.encode())])

        head, entry = self.ws.read("ErrorLog.htm").decode("latin-1").split("<HR>\r\n", 1)
        self.assertTrue(head.startswith("<HTML><HEAD><TITLE>GKit Errors Log</TITLE>"))
        self.assertEqual(len(head), 504)
        lines = entry.split("\r\n")
        self.assertEqual(lines[0], '<p class="updated">Application: %s<br>'
                         % os.path.realpath(os.environ["ZELQROTUM_BINARY"]))
        self.assertEqual(lines[1], "Version: ZELQROTUM 2.1<br>")
        self.assertRegex(lines[2], r"^Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d<br>$")
        self.assertEqual(lines[3:], [
            "Version: GKIT Ver. 2019.02.27<br>",
            "Alias in use:<br>",
            "Computer Name: %s<br>" % socket.gethostname(),
            "User Name: %s<br>" % pwd.getpwuid(os.geteuid()).pw_name,
            "Error: %s<br>" % error,
            "</p>%s<br>" % calls[0],
        ] + ["%s<br>" % call for call in calls[1:]] + [""])

    def test_memory_exhausted_reading_the_request_file(self):
        # A sparse request file far larger than the address space that the program may use.
        with open(self.ws.path("zelqrotumcabe.csv"), "wb") as request:
            request.truncate(HUGE)
        run = self.ws.run(SETTINGS, prefix=ADDRESS_SPACE)
        self.assertFatalReport(run, "Error BASE/0  Memory error", [
            called_from("FPARSEQUW", "comun/fparsequw.cpp", 'CallScope level("FPARSEQUW"'),
            called_from("LEODATOSENTRADA", "client/zelqrotum.cpp", "run.ACABENT = FPARSEQUW("),
            called_from("MAIN", "client/zelqrotum.cpp", "  LEODATOSENTRADA(run);"),
        ])

    def test_registry_download_hands_its_fault_on(self):
        # An answer that is no archive is kept in memory to be read for an error element.
        answer = self.ws.root / "answer.bin"
        with open(answer, "wb") as body:
            body.truncate(HUGE)
        self.service.reply_file(str(answer))
        self.ws.write("zelqrotumcabe.csv", b"20150701,20150731,99999999999\r\n")
        run = self.run_against_service(SETTINGS, prefix=ADDRESS_SPACE)
        # The download's guard caught the fault and handed it on from its own level.
        self.assertFatalReport(run, "Error BASE/0  Memory error", [
            called_from("BAJAPADRON", "client/zelqrotum_padron.cpp", "if (fault) RaiseError("),
            called_from("MAIN", "client/zelqrotum.cpp", "BAJAPADRON(run)"),
        ])
        self.assertEqual(len(self.received), 1)
