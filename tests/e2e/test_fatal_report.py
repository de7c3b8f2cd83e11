"""Real faults inside the run, carried by the real program to the fatal report: the entry
of "ErrorLog.htm", the stop box and exit status 1. Memory runs out under an address-space
limit, once while the request file is read and once while the registry download keeps the
first MiB of an answer that is no archive, inside the download's guard."""

import os
import pathlib
import pwd
import shutil
import socket
import stat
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


# The fault of the scenarios below: a request file larger than the address space that the
# program may use. A small limit keeps the files that exceed it small.
SMALL_ADDRESS_SPACE = ["prlimit", "--as=%d" % (64 << 20)]
LARGER_THAN_THE_LIMIT = 96 << 20
HEAD = (b"<HTML><HEAD><TITLE>GKit Errors Log</TITLE></HEAD>\r\n<style> body{ font-family: "
        b"sans-serif;background-color: #ffffff;font-size: 75%;color: #000000;}h1{font-family: "
        b"sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;background-color: "
        b"#f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: 110%;}"
        b".normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: "
        b"normal;text-transform: none;text-decoration: none;}</style><BODY>\r\n"
        b"<H1 Align=Center>GKit Errors Log</H1><br>\r\n")
OLDER = b'<HR>\r\n<p class="updated">an earlier fault<br>\r\n</p>'
NOBODY_ID = 65534
REMOVE_CURRENT_FOLDER = ["sh", "-c", 'rmdir "$PWD" && exec "$@"', "sh"]


def earlier_log(size=None, owner=None, mode=0o644):
    """Plants an earlier log: the file head, one entry and, up to `size` bytes, a hole of
    zeros; gives what must follow the new entry."""
    def plant(ws):
        log = ws.write("ErrorLog.htm", HEAD + OLDER, mode)
        if size:
            os.truncate(log, size)
        if owner is not None:
            os.chown(log, owner, owner)
        return log.read_bytes()[len(HEAD):]
    return plant


def fifo_log(ws):
    os.mkfifo(ws.path("ErrorLog.htm"))


class LogFault:
    """One scenario: `plant` prepares the current folder and gives the bytes that must
    follow the new entry, or None when the log gets no entry (what was at its name stays as
    it was); `prefix` comes between the address-space limit and the program."""

    def __init__(self, name, plant, prefix=(), unprivileged=False, user=None, needs_root=False):
        self.name, self.plant, self.prefix, self.unprivileged, self.user = (
            name, plant, list(prefix), unprivileged, user)
        self.needs_root = needs_root


LOG_FAULTS = [
    LogFault("an old log larger than the memory the program may use",
             earlier_log(size=LARGER_THAN_THE_LIMIT)),
    LogFault("another account's log, rewritten by root, stays that account's",
             earlier_log(owner=NOBODY_ID, mode=0o640), needs_root=True),
    LogFault("root's log, rewritten by another account, stays root's",
             earlier_log(owner=0, mode=0o666), unprivileged=True, user="nobody",
             needs_root=True),
    LogFault("a FIFO at the log's name: no entry, and no hang", fifo_log),
    LogFault("a removed current folder: no entry anywhere", lambda ws: None,
             prefix=REMOVE_CURRENT_FOLDER),
]


class LogFaultTest(FatalReportCase):
    """The scenarios of LOG_FAULTS, each in a workspace of its own: the box, the status and
    what the log's place holds afterwards."""

    def test_log_faults(self):
        for fault in LOG_FAULTS:
            with self.subTest(fault.name):
                if fault.needs_root and os.geteuid() != 0:
                    self.skipTest("needs root to give the log to another account")
                self.ws = Workspace()
                self.addCleanup(self.ws.close)
                self.check_fault(fault)

    def check_fault(self, fault):
        inputs, outputs = self.ws.root / "in", self.ws.root / "out"
        inputs.mkdir()
        outputs.mkdir(mode=0o777)
        os.chmod(outputs, 0o777)
        with open(inputs / "zelqrotumcabe.csv", "wb") as request:
            request.truncate(LARGER_THAN_THE_LIMIT)
        older = fault.plant(self.ws)
        log = self.ws.path("ErrorLog.htm")
        before = os.lstat(log) if os.path.lexists(log) else None
        root_log = pathlib.Path("/ErrorLog.htm")
        root_log_before = root_log.exists()
        run = self.ws.run("1,20123456786,secreto,S,%s/,%s/" % (inputs, outputs),
                          unprivileged=fault.unprivileged,
                          prefix=SMALL_ADDRESS_SPACE + fault.prefix)
        if not root_log_before and root_log.exists():
            root_log.unlink()
            self.fail("the log went to the root folder")
        calls = request_file_calls()
        if older is None:
            self.assertFatalBox(run, MEMORY_ERROR, calls)
            if before is not None:
                self.assertEqual(stat.S_IFMT(os.lstat(log).st_mode), stat.S_IFMT(before.st_mode))
        else:
            self.assertFatalReport(run, MEMORY_ERROR, calls, older, fault.user)
            after = os.stat(log)
            self.assertEqual((after.st_uid, after.st_gid, after.st_mode),
                             (before.st_uid, before.st_gid, before.st_mode))
        if self.ws.cwd.exists():
            self.assertEqual(os.listdir(self.ws.cwd), ["ErrorLog.htm"] if before else [])
