"""Real faults inside the run, carried by the real program to the fatal report: the entry
of "ErrorLog.htm", the stop box and exit status 1. Memory runs out under an address-space
limit, once while the request file is read and once while the registry download keeps the
first MiB of an answer that is no archive, inside the download's guard."""

import os
import pathlib
import pwd
import shutil
import socket
import unittest

from support import (ERROR, ON_WINE, ServiceTest, VERSION, WINE_ADDRESS_SPACE, Workspace,
                     error_answer)

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def address_space(limit):
    """The command that runs a program with at most `limit` bytes of address space."""
    return ["prlimit", "--as=%d" % limit]


ADDRESS_SPACE = address_space(512 << 20)
HUGE = 4 << 30
SETTINGS = "1,20123456786,secreto,S"
REGISTRY_ROW = b"20150701,20150731,99999999999\r\n"


def source_line(relative, text):
    """The number of the first line of a source file that holds `text`."""
    lines = (SOURCE / relative).read_text().splitlines()
    return next(n for n, line in enumerate(lines, 1) if text in line)


def called_from(name, relative, text):
    return "Called from %s (%d) in %s" % (name, source_line(relative, text),
                                          pathlib.Path(relative).name)


MEMORY_ERROR = "Error BASE/0  Memory error"


def request_file_calls():
    """The call-stack lines of a fault while the request file is read."""
    return [
        called_from("FPARSEQUW", "comun/fparsequw.cpp", 'CallScope level("FPARSEQUW"'),
        called_from("LEODATOSENTRADA", "client/zelqrotum.cpp", "run.ACABENT = FPARSEQUW("),
        called_from("MAIN", "client/zelqrotum.cpp", "  LEODATOSENTRADA(run);"),
    ]


def skip_unless_limits_bind():
    """The address-space limits of these tests need prlimit and a build without sanitizers,
    and a program that is not run by Wine."""
    if ON_WINE:
        raise unittest.SkipTest("under Wine: " + WINE_ADDRESS_SPACE)
    with open(os.environ["ZELQROTUM_BINARY"], "rb") as program:
        if b"__asan_init" in program.read():
            raise unittest.SkipTest("the sanitizer's shadow memory takes more than the limit")
    if shutil.which("prlimit") is None:
        raise unittest.SkipTest("prlimit is not installed")


def fatal_box(error, calls):
    """The stop box of a fatal report, as the record back-end writes it."""
    text = "GKIT Ver. 2019.02.27\r\n%s\r\n%s" % (error, "".join(c + "\r\n" for c in calls))
    return (ERROR, b"Program Error " + VERSION, text.encode())


def assert_log(test, log, error, calls, older=b"", user=None):
    """The log: its file head, the report's entry, then `older` (the entries before it)
    unchanged; `user` is the account that ran the program, when not this one."""
    # Not assertEqual: a failure would print the whole of a large log.
    test.assertTrue(log.endswith(older), "the older entries follow the new one unchanged")
    log = log[:len(log) - len(older)]
    head, entry = log.decode("latin-1").split("<HR>\r\n", 1)
    test.assertTrue(head.startswith("<HTML><HEAD><TITLE>GKit Errors Log</TITLE>"))
    test.assertEqual(len(head), 504)
    lines = entry.split("\r\n")
    test.assertEqual(lines[0], '<p class="updated">Application: %s<br>'
                     % os.path.realpath(os.environ["ZELQROTUM_BINARY"]))
    test.assertEqual(lines[1], "Version: ZELQROTUM 2.1<br>")
    test.assertRegex(lines[2], r"^Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d<br>$")
    test.assertEqual(lines[3:], [
        "Version: GKIT Ver. 2019.02.27<br>",
        "Alias in use:<br>",
        "Computer Name: %s<br>" % socket.gethostname(),
        "User Name: %s<br>" % (user or pwd.getpwuid(os.geteuid()).pw_name),
        "Error: %s<br>" % error,
        "</p>%s<br>" % calls[0],
    ] + ["%s<br>" % call for call in calls[1:]] + [""])


class FatalReportCase(ServiceTest):
    """Runs that end in the fatal report, and what the report must show."""

    def setUp(self):
        super().setUp()
        skip_unless_limits_bind()

    def assertFatalBox(self, run, error, calls):
        self.assertEqual(run.status, 1, run.stderr)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.boxes, [fatal_box(error, calls)])

    def assertFatalReport(self, run, error, calls, older=b"", user=None):
        """The box, the status, and the log: its head, the new entry, then `older`."""
        self.assertFatalBox(run, error, calls)
        assert_log(self, self.ws.read("ErrorLog.htm"), error, calls, older, user)


class FatalReportTest(FatalReportCase):
    def test_memory_exhausted_reading_the_request_file(self):
        # A sparse request file far larger than the address space that the program may use.
        with open(self.ws.path("zelqrotumcabe.csv"), "wb") as request:
            request.truncate(HUGE)
        run = self.ws.run(SETTINGS, prefix=ADDRESS_SPACE)
        self.assertFatalReport(run, MEMORY_ERROR, request_file_calls())

    def tightest_registry_address_space(self):
        """The smallest address-space limit, to 64 KiB, under which a registry download of a
        short error answer still ends in order."""
        self.service.reply(error_answer())

        def ends_in_order(limit):
            ws = Workspace()
            try:
                ws.write("zelqrotumcabe.csv", REGISTRY_ROW)
                run = ws.run(SETTINGS, port=self.service.port, prefix=address_space(limit))
                return (run.status == 0
                        and ws.read("zelqrotx.txt") == b"ERROR,1001,CUIT INVALIDO\r\n")
            finally:
                ws.close()

        failing, passing = 1 << 20, 512 << 20
        self.assertTrue(ends_in_order(passing))
        while passing - failing > 64 << 10:
            middle = (failing + passing) // 2 // 4096 * 4096
            if ends_in_order(middle):
                passing = middle
            else:
                failing = middle
        return passing

    def test_registry_download_hands_its_fault_on(self):
        # Of an answer that is no archive the first MiB is kept in memory to be read for an
        # error element. An address space that only just lets a short answer through has no
        # room for it.
        limit = self.tightest_registry_address_space() + (256 << 10)
        self.service.reply(b" " * (2 << 20))
        self.ws.write("zelqrotumcabe.csv", REGISTRY_ROW)
        run = self.run_against_service(SETTINGS, prefix=address_space(limit))
        # The download's guard caught the fault and handed it on from its own level.
        self.assertFatalReport(run, MEMORY_ERROR, [
            called_from("BAJAPADRON", "client/zelqrotum_padron.cpp", "if (fault) RaiseError("),
            called_from("MAIN", "client/zelqrotum.cpp", "BAJAPADRON(run)"),
        ])
        self.assertEqual(len(self.received), 1)
