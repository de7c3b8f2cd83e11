"""Faults of the machine and of the folders the program shares with others: planted links,
FIFOs and devices, a full disk, runs at once, and fatal reports whose error log is large,
another account's, not a file or in a removed folder. One table: each scenario prepares a
workspace, runs the program against the stand-in and states the files left, the error-file
lines, the boxes and the exit status.

A scenario's folders are `cwd` (the current folder), `in` and `out` under one root; the
settings name them as {in} and {out}, and the root as {root}. To add a scenario, add a Scenario to SCENARIOS.
Where a box's text or an error-file line holds the HTTPS client's own words, a compiled
pattern stands for it."""

import contextlib
import dataclasses
import os
import pathlib
import re
import stat
import subprocess
import tempfile
import typing
import unittest

from support import (ERROR, ON_WINE, PLAIN, SEP, WARNING, ServiceTest, Workspace, box,
                     error_answer, host_path, md5_hex, query_document, registry_document,
                     skip_on_wine)
from test_fatal_report import (MEMORY_ERROR, assert_log, fatal_box, request_file_calls,
                               skip_unless_limits_bind)
from test_rate_query import MESSAGE, OUTPUT, rates_answer

REQUEST_ROW = b"20150701,20150731,30712345678\r\n"
REGISTRY_ROW = b"20150701,20150731,99999999999\r\n"
DOCUMENT = query_document(b"20150701", b"20150731", b"30712345678")
SENT = "DFEServicioConsulta_" + md5_hex(DOCUMENT).decode() + ".xml"
REGISTRY_DOCUMENT = registry_document(b"20150701", b"20150731")
REGISTRY_SENT = "DFEServicioDescargaPadron_" + md5_hex(REGISTRY_DOCUMENT).decode() + ".xml"
RATES = rates_answer()
RATES_BOX = box(PLAIN, MESSAGE)
QUERY_FAILED = box(WARNING, b"ERROR AL RECUPERAR ALICUOTA")
DONE = box(PLAIN, b"PADRON BAJADO")
REGISTRY_FAILED = box(WARNING, b"ERROR AL BAJAR PADRON")
TIMED_OUT = re.compile(rb"ERROR DE CONEXION: Operation timed out after \d+ milliseconds .*")
TOO_LONG = b"ERROR DE CONEXION: RESPUESTA DE ARBA EXCEDE EL LIMITE DE 1048576 BYTES"
HUGE_ERROR_ANSWER = error_answer() + b" " * (3 << 20)
VICTIM = b"a file of another account\n"
PAGE = 4096
# What Wine cannot show of these scenarios.
WINE_LINKS = "a Windows program sees a Unix link as the file it names, never as a link"
WINE_DOT_FILES = "Wine hides the files whose names begin with a dot, which Windows does not"
WINE_SPECIAL_FILES = ("a Windows folder holds no FIFO or device node, and Wine lists a Unix one "
                      "as a plain file")


def archive(size, seed):
    """What the program takes for a ZIP archive: its signature, then `size` bytes."""
    return b"PK\x03\x04" + bytes([seed]) * size


@dataclasses.dataclass
class Link:
    """A symbolic link as the listing shows it."""
    target: str


FIFO, DEVICE = "fifo", "device"


class Stage:
    """The folders of one scenario and what they were given before the run."""

    def __init__(self, ws, service):
        self.ws = ws
        self.service = service
        self.root = ws.root
        self.cleanup = contextlib.ExitStack()

    def folder(self, name):
        return self.ws.cwd if name == "cwd" else self.root / name

    def path(self, name):
        """"out/x" is x in the output folder, "cwd/x" x in the current folder."""
        folder, _, rest = name.partition("/")
        return self.folder(folder) / rest

    def write(self, name, data):
        target = self.path(name)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        return target

    def link(self, name, target):
        self.path(name).parent.mkdir(parents=True, exist_ok=True)
        os.symlink(target, self.path(name))

    def fifo(self, name):
        self.path(name).parent.mkdir(parents=True, exist_ok=True)
        os.mkfifo(self.path(name))

    def device(self, name):
        """/dev/null's device at the name; only root may make one."""
        if os.geteuid() != 0:
            raise unittest.SkipTest("only root can make a device node")
        self.path(name).parent.mkdir(parents=True, exist_ok=True)
        os.mknod(self.path(name), 0o666 | stat.S_IFCHR, os.makedev(1, 3))

    def full_disk(self, folder, free_pages, size="1m"):
        """Mounts a small tmpfs on the folder and fills it up to `free_pages` pages."""
        target = self.folder(folder)
        target.mkdir(exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs",
                               str(target)], capture_output=True)
        if done.returncode != 0:
            raise unittest.SkipTest("cannot mount a tmpfs here: " + done.stderr.decode())
        self.cleanup.callback(subprocess.run, ["umount", "-l", str(target)], check=True)
        os.chmod(target, 0o777)
        filler = target / "filler"
        with open(filler, "wb") as out:
            with contextlib.suppress(OSError):
                while True:
                    out.write(bytes(1 << 16))
                    out.flush()
        os.truncate(filler, os.path.getsize(filler) - free_pages * PAGE)

    def listing(self):
        """Every entry below the root but folders and box records: name to its bytes, or to
        Link, FIFO or DEVICE."""
        entries = {}
        for entry in sorted(self.root.rglob("*")):
            name = entry.relative_to(self.root).as_posix()
            if entry.is_symlink():
                entries[name] = Link(os.readlink(entry))
            elif entry.is_dir() or name.startswith("boxes"):
                continue
            elif stat.S_ISFIFO(entry.lstat().st_mode):
                entries[name] = FIFO
            elif stat.S_ISCHR(entry.lstat().st_mode):
                entries[name] = DEVICE
            else:
                entries[name] = entry.read_bytes()
        return entries


@dataclasses.dataclass
class Scenario:
    name: str
    # What the folders hold before the run: a function of the Stage.
    plant: typing.Callable
    # The stand-in's answer: bytes, or a function of the request received.
    answer: typing.Union[bytes, typing.Callable]
    # The boxes of a run, in order: a list, or a function of the run's number.
    boxes: typing.Union[list, typing.Callable]
    # The output folder's zelqrotx.txt as its lines, or None when there is none.
    errors: typing.Optional[list]
    # Every entry left below the root but zelqrotx.txt (see Stage.listing), or None when a
    # `check` looks at the files instead.
    left: typing.Optional[dict]
    settings: str = "1,33123456789,pw,N,{in},{out}"
    status: int = 0
    # Runs started at once, all with these settings but for "{n}", the run's number.
    runs: int = 1
    # Further checks: a function of the test, the Stage and the list of Runs.
    check: typing.Optional[typing.Callable] = None
    # How the stand-in sends a bytes answer (see standin.py) and the runs' own settings of
    # the system.
    framing: str = "length"
    env: typing.Optional[dict] = None
    # A command that runs the program (prlimit with its limits), and whether the program
    # runs as the unprivileged account.
    prefix: tuple = ()
    unprivileged: bool = False
    # Why Wine cannot show the scenario, which is then skipped there.
    not_on_wine: typing.Optional[str] = None


def expand(expected, names):
    """The bytes with the folders' names filled in; a pattern stays as it is."""
    return expected if isinstance(expected, re.Pattern) else expected % names


def matched(expected, actual):
    """`expected` with each pattern in it replaced by the bytes at its place in `actual` when
    it matches them whole, and by its own text when not, so that one assertEqual compares
    the rest exactly and shows a pattern that failed."""
    if isinstance(expected, re.Pattern):
        return actual if isinstance(actual, bytes) and expected.fullmatch(actual) else (
            expected.pattern)
    if isinstance(expected, (list, tuple)) and isinstance(actual, (list, tuple)):
        return type(expected)(matched(e, a) for e, a in zip(expected, actual)) + (
            expected[len(actual):])
    return expected


def request_in(row, folder="in", name="zelqrotumcabe.csv"):
    def plant(stage):
        stage.write(folder + "/" + name, row)
    return plant


def plants(*steps):
    def plant(stage):
        for step in steps:
            step(stage)
    return plant


def with_victims(stage, names):
    """Links at the names, each to a file of its own outside the folders, or to a name that
    does not exist (a link the run must not create a file through)."""
    for name in names:
        victim = stage.root / "victims" / name.replace("/", "-")
        victim.parent.mkdir(exist_ok=True)
        victim.write_bytes(VICTIM)
        stage.link(name, str(victim))
    stage.link("out/DFEServicioConsulta_.xml", str(stage.root / "victims" / "created"))


def victims(names):
    return {"victims/" + n.replace("/", "-"): VICTIM for n in names}


EARLIER_RUN_NAMES = ["out/zelqrotk.csv", "out/zelqrotx.txt", "out/rotumrespuesta.xml"]
WRITTEN_NAMES = ["cwd/pepe.xml", "out/" + SENT]


def write_failed(name):
    """The rates are shown before the line is written, and then its failure."""
    return [RATES_BOX, box(ERROR, b"ERROR AL GRABAR ARCHIVO\r\n" + name), QUERY_FAILED]


def short_copy(answer_file):
    return box(WARNING, b"ERROR COPIA DE " + answer_file + b" A PadronRGS072015.zip")


def concurrent_answer(request):
    """A rates answer that tells what the service got: the user field as receipt number and
    the request document's CUIT."""
    form = {part.name: part.data for part in request.parts}
    cuit = re.search(rb"<cuitContribuyente>(\d+)<", form["file"])
    return rates_answer(numeroComprobante=form["user"],
                        cuitContribuyente=cuit.group(1) if cuit else b"none")


# A document without digest is renamed onto its own name: a folder there cannot be on Linux
# (the name is taken), while Windows' MoveFileA, as Wine answers it, renames a folder so.
FOLDER_RENAMED_ONTO_ITSELF = [] if ON_WINE else [
    box(PLAIN, b"Error en el renombrado...\r\n%(out)sDFEServicioConsulta_.xml\r\n"
               b"%(out)sDFEServicioConsulta_.xml\r\nError:     5")]

CONCURRENT_RUNS = 8


def concurrent_user(n):
    return b"2000000000%d" % n


def concurrent_cuit(n):
    return b"3000000000%d" % n


def concurrent_document(n):
    return query_document(b"20150701", b"20150731", concurrent_cuit(n))


def concurrent_boxes(n):
    return [box(PLAIN, MESSAGE.replace(b"30712345678", concurrent_cuit(n)).replace(
        b"123456", concurrent_user(n)))]


def plant_concurrent(stage):
    for n in range(CONCURRENT_RUNS):
        stage.write("in%d/zelqrotumcabe.csv" % n,
                    b"20150701,20150731," + concurrent_cuit(n) + b"\r\n")


def check_concurrent(test, stage, runs):
    # Every run sent its own document with its own user, and was told its own rates.
    received = stage.received
    test.assertEqual(len(received), CONCURRENT_RUNS)
    for request in received:
        form = {part.name: part.data for part in request.parts}
        n = int(form["user"][-1:])
        test.assertEqual(form["user"], concurrent_user(n))
        test.assertEqual(form["file"], concurrent_document(n))
    # The last run's files; each sent document was deleted after its success, and the copy
    # in the current folder is one run's whole document.
    left = stage.listing()
    test.assertIn(left.pop("cwd/pepe.xml"), [concurrent_document(n)
                                             for n in range(CONCURRENT_RUNS)])
    last = left.pop("out/zelqrotk.csv")
    test.assertIn(last[:11], [concurrent_cuit(n) for n in range(CONCURRENT_RUNS)])
    test.assertEqual(last.count(b"\r\n"), 1)
    test.assertNotIn("out/zelqrotx.txt", left)
    test.assertEqual(sorted(n for n in left if n.startswith("out/")), ["out/rotumrespuesta.xml"])


def query_done(changes):
    """What a successful rate query leaves, with the entries changed or added."""
    return {"in/zelqrotumcabe.csv": REQUEST_ROW, "out/zelqrotk.csv": OUTPUT,
            "out/rotumrespuesta.xml": RATES + b"\r\n", "cwd/pepe.xml": DOCUMENT, **changes}


# What a rate query that kept no answer leaves: an empty answer file, and its sent document.
QUERY_UNANSWERED = {"in/zelqrotumcabe.csv": REQUEST_ROW, "out/rotumrespuesta.xml": b"",
                    "out/" + SENT: DOCUMENT, "cwd/pepe.xml": DOCUMENT}


def rates_unwritten(changes):
    """What a rate query whose rates could not be written leaves: its sent document stays."""
    return {"in/zelqrotumcabe.csv": REQUEST_ROW, "out/rotumrespuesta.xml": RATES + b"\r\n",
            "out/" + SENT: DOCUMENT, "cwd/pepe.xml": DOCUMENT, **changes}


# The error log's scenarios. What ends each run in the fatal report: a request file larger
# than the address space that the program may use. A small limit keeps the files that
# exceed it small.
SMALL_ADDRESS_SPACE = ("prlimit", "--as=%d" % (64 << 20))
LARGER_THAN_THE_LIMIT = 96 << 20
REMOVE_CURRENT_FOLDER = ("sh", "-c", 'rmdir "$PWD" && exec "$@"', "sh")
FATAL_SETTINGS = "1,33123456789,pw,S,{in},{out}"
FATAL_BOX = fatal_box(MEMORY_ERROR, request_file_calls())
LOG_HEAD = (b"<HTML><HEAD><TITLE>GKit Errors Log</TITLE></HEAD>\r\n<style> body{ font-family: "
            b"sans-serif;background-color: #ffffff;font-size: 75%;color: #000000;}h1{"
            b"font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;"
            b"background-color: #f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;"
            b"font-size: 110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: "
            b"#000000;font-weight: normal;text-transform: none;text-decoration: none;}"
            b"</style><BODY>\r\n<H1 Align=Center>GKit Errors Log</H1><br>\r\n")
EARLIER_ENTRY = b'<HR>\r\n<p class="updated">an earlier fault<br>\r\n</p>'
NOBODY_ID = 65534
FATAL_LEFT = {"in/zelqrotumcabe.csv": None, "cwd/ErrorLog.htm": None}
ROOT_LOG = "/ErrorLog.htm"


def fatal_fault(stage):
    """The request file that ends the run in the fatal report."""
    skip_unless_limits_bind()
    request = stage.path("in/zelqrotumcabe.csv")
    request.parent.mkdir(parents=True, exist_ok=True)
    with open(request, "wb") as out:
        out.truncate(LARGER_THAN_THE_LIMIT)


def earlier_log(size=None, owner=None, mode=0o644):
    """An earlier log: the file head, one entry and, up to `size` bytes, a hole of zeros."""
    def plant(stage):
        if owner is not None and os.geteuid() != 0:
            raise unittest.SkipTest("only root can give the log to another account")
        log = stage.write("cwd/ErrorLog.htm", LOG_HEAD + EARLIER_ENTRY)
        if size:
            os.truncate(log, size)
        if owner is not None:
            os.chown(log, owner, owner)
        os.chmod(log, mode)
        stage.log_before = os.stat(log)
        stage.earlier_entries = log.read_bytes()[len(LOG_HEAD):]
    return plant


def entry_above_the_earlier_one(user=None):
    """The new entry stands between the head and the earlier entry, and the log keeps its
    owner, group and mode."""
    def check(test, stage, runs):
        log = stage.path("cwd/ErrorLog.htm")
        assert_log(test, log.read_bytes(), MEMORY_ERROR, request_file_calls(),
                   stage.earlier_entries, user)
        before, after = stage.log_before, os.stat(log)
        test.assertEqual((after.st_uid, after.st_gid, after.st_mode),
                         (before.st_uid, before.st_gid, before.st_mode))
        no_standard_error(test, stage, runs)
    return check


def one_entry_per_run(test, stage, runs):
    log = stage.path("cwd/ErrorLog.htm").read_bytes()
    head, *entries = log.split(b"<HR>\r\n")
    test.assertEqual(len(entries), len(runs))
    for entry in entries:
        assert_log(test, head + b"<HR>\r\n" + entry, MEMORY_ERROR, request_file_calls())


def no_standard_error(test, stage, runs):
    test.assertEqual([run.stderr for run in runs], [b""] * len(runs))


def watch_the_root_folder(stage):
    """A log that a run sends to the root folder is found there, and taken away again
    however the scenario ends."""
    stage.root_log = None if os.path.lexists(ROOT_LOG) else ROOT_LOG
    if stage.root_log:
        stage.cleanup.callback(lambda: os.path.lexists(ROOT_LOG) and os.unlink(ROOT_LOG))


def no_log_in_the_root_folder(test, stage, runs):
    test.assertFalse(stage.root_log and os.path.lexists(stage.root_log),
                     "the log went to the root folder")
    no_standard_error(test, stage, runs)


SCENARIOS = [
    Scenario(
        "links at the earlier run's names are deleted, not their targets",
        plants(request_in(REQUEST_ROW), lambda s: with_victims(s, EARLIER_RUN_NAMES)),
        RATES, [RATES_BOX], None, query_done(victims(EARLIER_RUN_NAMES)),
        not_on_wine=WINE_LINKS),
    Scenario(
        "links at the copy's and the sent document's names are replaced, not followed",
        plants(request_in(REQUEST_ROW), lambda s: with_victims(s, WRITTEN_NAMES)),
        RATES, [RATES_BOX], None, query_done(victims(WRITTEN_NAMES)),
        not_on_wine=WINE_LINKS),
    Scenario(
        "a link at the registry archive's name is replaced, not followed",
        plants(request_in(REGISTRY_ROW),
               lambda s: with_victims(s, ["cwd/PadronRGS072015.zip"])),
        archive(200_000, 1), [DONE], None,
        {**victims(["cwd/PadronRGS072015.zip"]), "in/zelqrotumcabe.csv": REGISTRY_ROW,
         "out/rotumrespuesta.xml": archive(200_000, 1) + b"\r\n",
         "cwd/PadronRGS072015.zip": archive(200_000, 1)},
        not_on_wine=WINE_LINKS),
    Scenario(
        "a FIFO at the preferred request file's name is no request file",
        plants(lambda s: s.fifo("in/zelqrotumcabe.csv"),
               request_in(REQUEST_ROW, name="zelqcabe.csv")),
        RATES, [RATES_BOX], None,
        query_done({"in/zelqrotumcabe.csv": FIFO, "in/zelqcabe.csv": REQUEST_ROW}),
        not_on_wine=WINE_SPECIAL_FILES),
    Scenario(
        "FIFO and device at the request files' names: no request file",
        plants(lambda s: s.fifo("in/zelqrotumcabe.csv"), lambda s: s.device("in/zelqcabe.csv")),
        RATES,
        [box(WARNING, b"FALTA ARCHIVO CABECERA\r\n%(in)szelqrotumcabe.csv O %(in)szelqcabe.csv")],
        [b"FALTA ARCHIVO CABECERA"],
        {"in/zelqrotumcabe.csv": FIFO, "in/zelqcabe.csv": DEVICE},
        not_on_wine=WINE_SPECIAL_FILES),
    Scenario(
        "a link at the request file's name is not read: a link to a device reads nothing",
        plants(lambda s: s.link("in/zelqrotumcabe.csv", "/dev/zero")),
        RATES, [box(WARNING, b"ARCHIVO CABECERA INCOMPLETO\r\n%(in)szelqrotumcabe.csv")],
        [b"ARCHIVO CABECERA INCOMPLETO"], {"in/zelqrotumcabe.csv": Link("/dev/zero")},
        not_on_wine=WINE_LINKS),
    Scenario(
        "a FIFO at the output file's name is left alone and the result is not written",
        plants(request_in(REQUEST_ROW), lambda s: s.fifo("out/zelqrotk.csv")),
        RATES, write_failed(b"%(out)szelqrotk.csv"), [b"ERROR AL GRABAR %(out)szelqrotk.csv"],
        rates_unwritten({"out/zelqrotk.csv": FIFO}),
        not_on_wine=WINE_SPECIAL_FILES),
    Scenario(
        "a device at the output file's name is left alone and the result is not written",
        plants(request_in(REQUEST_ROW), lambda s: s.device("out/zelqrotk.csv")),
        RATES, write_failed(b"%(out)szelqrotk.csv"), [b"ERROR AL GRABAR %(out)szelqrotk.csv"],
        rates_unwritten({"out/zelqrotk.csv": DEVICE}),
        not_on_wine=WINE_SPECIAL_FILES),
    Scenario(
        "a folder at the answer file's name: no copy empties an earlier archive",
        plants(request_in(REGISTRY_ROW), lambda s: s.path("out/rotumrespuesta.xml").mkdir(
            parents=True), lambda s: s.write("cwd/PadronRGS072015.zip", b"earlier archive")),
        archive(200_000, 2), [DONE, short_copy(b"%(out)srotumrespuesta.xml")],
        [b"ERROR COPIA DE %(out)srotumrespuesta.xml A PadronRGS072015.zip"],
        {"in/zelqrotumcabe.csv": REGISTRY_ROW, "cwd/PadronRGS072015.zip": b"earlier archive"}),
    Scenario(
        "a folder at the request document's name: no copy empties the earlier pepe.xml",
        plants(request_in(REQUEST_ROW), lambda s: s.path("out/DFEServicioConsulta_.xml").mkdir(
            parents=True), lambda s: s.write("cwd/pepe.xml", b"earlier copy")),
        RATES, FOLDER_RENAMED_ONTO_ITSELF + [
            RATES_BOX, box(WARNING, b"ERROR BORRADO ARCHIVO TEMPORAL\r\n"
                                    b"%(out)sDFEServicioConsulta_.xml\r\nERROR:     5")], None,
        {"in/zelqrotumcabe.csv": REQUEST_ROW, "cwd/pepe.xml": b"earlier copy",
         "out/zelqrotk.csv": OUTPUT, "out/rotumrespuesta.xml": RATES + b"\r\n"}),
    Scenario(
        "a full disk loses the output line: reported, and the sent document stays",
        plants(request_in(REQUEST_ROW), lambda s: s.full_disk("out", free_pages=2)),
        RATES, write_failed(b"%(out)szelqrotk.csv"), [],
        rates_unwritten({"out/filler": None})),
    Scenario(
        "a full disk cuts the archive copy: the earlier archive stays, no temporary file",
        plants(request_in(REGISTRY_ROW), lambda s: s.full_disk("cwd", free_pages=100),
               lambda s: s.write("cwd/PadronRGS072015.zip", archive(100_000, 3))),
        archive(600_000, 4), [DONE, short_copy(b"%(out)srotumrespuesta.xml")],
        [b"ERROR COPIA DE %(out)srotumrespuesta.xml A PadronRGS072015.zip"],
        {"in/zelqrotumcabe.csv": REGISTRY_ROW, "cwd/filler": None,
         "cwd/PadronRGS072015.zip": archive(100_000, 3),
         "out/rotumrespuesta.xml": archive(600_000, 4) + b"\r\n"}),
    Scenario(
        "a full disk cuts the archive copy of a silent run: the error file says so",
        plants(request_in(REGISTRY_ROW), lambda s: s.full_disk("cwd", free_pages=100)),
        archive(600_000, 5), [],
        [b"ERROR COPIA DE %(out)srotumrespuesta.xml A PadronRGS072015.zip"],
        {"in/zelqrotumcabe.csv": REGISTRY_ROW, "cwd/filler": None,
         "out/rotumrespuesta.xml": archive(600_000, 5) + b"\r\n"},
        settings="1,33123456789,pw,S,{in},{out}"),
    Scenario(
        "with the folders \".\" the names that begin with a dot are the run's files",
        plants(request_in(REQUEST_ROW, folder="cwd", name=".zelqrotumcabe.csv"),
               lambda s: s.write("cwd/.zelqrotk.csv", b"earlier output\r\n"),
               lambda s: s.write("cwd/.zelqrotx.txt", b"earlier error\r\n")),
        RATES, [RATES_BOX], None,
        {"cwd/.zelqrotumcabe.csv": REQUEST_ROW, "cwd/.zelqrotk.csv": OUTPUT,
         "cwd/.rotumrespuesta.xml": RATES + b"\r\n", "cwd/pepe.xml": DOCUMENT},
        settings="1,33123456789,pw,N,.,.", not_on_wine=WINE_DOT_FILES),
    Scenario(
        "a service that trickles passes the rate query's deadline: a failed connection",
        request_in(REQUEST_ROW), RATES, [box(ERROR, TIMED_OUT), QUERY_FAILED], [TIMED_OUT],
        QUERY_UNANSWERED, framing="trickle", env={"ZELQROTUM_TIMEOUT": "2"}),
    Scenario(
        "a service that trickles passes the registry's deadline: a failed connection",
        request_in(REGISTRY_ROW), archive(100, 6), [box(WARNING, TIMED_OUT), REGISTRY_FAILED],
        [TIMED_OUT],
        {"in/zelqrotumcabe.csv": REGISTRY_ROW, "out/rotumrespuesta.xml": b"",
         "out/" + REGISTRY_SENT: REGISTRY_DOCUMENT},
        framing="trickle", env={"ZELQROTUM_REGISTRY_TIMEOUT": "2"}),
    Scenario(
        "a rate answer without end is cut off at 1 MiB: a failed connection",
        request_in(REQUEST_ROW), RATES, [box(ERROR, TOO_LONG), QUERY_FAILED], [TOO_LONG],
        QUERY_UNANSWERED, framing="endless"),
    Scenario(
        "a huge registry answer that is no archive reaches the answer file whole",
        request_in(REGISTRY_ROW), HUGE_ERROR_ANSWER,
        [box(WARNING, b"TIPO ERROR: ERROR\r\nCODIGO: 1001\r\nDESCRIPCION: CUIT INVALIDO"),
         REGISTRY_FAILED], [b"ERROR,1001,CUIT INVALIDO"],
        {"in/zelqrotumcabe.csv": REGISTRY_ROW, "out/rotumrespuesta.xml": HUGE_ERROR_ANSWER
         + b"\r\n", "out/" + REGISTRY_SENT: REGISTRY_DOCUMENT}),
    Scenario(
        "runs at once on one output folder each send and get their own request",
        plant_concurrent, concurrent_answer, concurrent_boxes, None, None,
        settings="1,2000000000{n},pw,N,{root}in{n},{out}", runs=CONCURRENT_RUNS,
        check=check_concurrent),
    Scenario(
        "an old log larger than the memory the program may use gets its entry",
        plants(fatal_fault, earlier_log(size=LARGER_THAN_THE_LIMIT)), b"", [FATAL_BOX], None,
        FATAL_LEFT, settings=FATAL_SETTINGS, status=1, prefix=SMALL_ADDRESS_SPACE,
        check=entry_above_the_earlier_one()),
    Scenario(
        "another account's log, rewritten by root, stays that account's",
        plants(fatal_fault, earlier_log(owner=NOBODY_ID, mode=0o640)), b"", [FATAL_BOX], None,
        FATAL_LEFT, settings=FATAL_SETTINGS, status=1, prefix=SMALL_ADDRESS_SPACE,
        check=entry_above_the_earlier_one()),
    Scenario(
        "root's log, rewritten by another account, stays root's",
        plants(fatal_fault, earlier_log(owner=0, mode=0o666)), b"", [FATAL_BOX], None,
        FATAL_LEFT, settings=FATAL_SETTINGS, status=1, prefix=SMALL_ADDRESS_SPACE,
        unprivileged=True, check=entry_above_the_earlier_one(user="nobody")),
    Scenario(
        "two faults at once both keep their entries",
        plants(fatal_fault), b"", [FATAL_BOX], None, FATAL_LEFT, settings=FATAL_SETTINGS,
        status=1, runs=2, prefix=SMALL_ADDRESS_SPACE, check=one_entry_per_run),
    Scenario(
        "a FIFO at the log's name gets no entry and holds nothing up",
        plants(fatal_fault, lambda s: s.fifo("cwd/ErrorLog.htm")), b"", [FATAL_BOX], None,
        {"in/zelqrotumcabe.csv": None, "cwd/ErrorLog.htm": FIFO}, settings=FATAL_SETTINGS,
        status=1, prefix=SMALL_ADDRESS_SPACE, check=no_standard_error),
    Scenario(
        "a removed current folder gets no entry, there or anywhere",
        plants(fatal_fault, watch_the_root_folder), b"", [FATAL_BOX], None, {"in/zelqrotumcabe.csv": None},
        settings=FATAL_SETTINGS, status=1, prefix=SMALL_ADDRESS_SPACE + REMOVE_CURRENT_FOLDER,
        check=no_log_in_the_root_folder),
]


class Faults(ServiceTest):
    def test_scenarios(self):
        for scenario in SCENARIOS:
            with self.subTest(scenario.name):
                if scenario.not_on_wine:
                    skip_on_wine(self, scenario.not_on_wine)
                ws = Workspace()
                self.addCleanup(ws.close)
                stage = Stage(ws, self.service)
                with stage.cleanup:
                    self.run_scenario(scenario, stage)

    def run_scenario(self, scenario, stage):
        # The folders in the program's terms, with its separator.
        folders = {name: host_path(path) + SEP.decode() for name, path in
                   [("in", stage.root / "in"), ("out", stage.root / "out"), ("root", stage.root)]}
        stage.folder("out").mkdir(exist_ok=True)
        os.chmod(stage.folder("out"), 0o777)
        scenario.plant(stage)
        if callable(scenario.answer):
            self.service.answer_with(scenario.answer)
        else:
            self.service.reply(body=scenario.answer, framing=scenario.framing)
        before = len(self.service.requests)
        processes = []
        for n in range(scenario.runs):
            settings = scenario.settings.format(n=n, **folders)
            record = stage.root / ("boxes-%d.txt" % n)
            processes.append((stage.ws.start(settings, port=self.service.port, env=scenario.env,
                                             record=record, unprivileged=scenario.unprivileged,
                                             prefix=scenario.prefix), record))
        runs = [stage.ws.finish(process, record) for process, record in processes]
        stage.received = self.service.requests[before:]
        names = {key.encode(): value.encode() for key, value in folders.items()}
        for n, run in enumerate(runs):
            self.assertEqual(run.status, scenario.status, run.stderr)
            boxes = scenario.boxes(n) if callable(scenario.boxes) else scenario.boxes
            expected = [(look, title, expand(text, names)) for look, title, text in boxes]
            self.assertEqual(run.boxes, matched(expected, run.boxes), "run %d" % n)
        left = stage.listing()
        errors = left.pop("out/zelqrotx.txt", None)
        expected_errors = scenario.errors
        if expected_errors is not None:
            lines = matched([expand(line, names) for line in expected_errors],
                            (errors or b"").split(b"\r\n"))
            expected_errors = b"".join(line + b"\r\n" for line in lines)
        self.assertEqual(errors, expected_errors)
        if scenario.left is not None:
            # A value of None stands for any content (a filler file's).
            expected = {name: left.get(name) if value is None else value
                        for name, value in scenario.left.items()}
            self.assertEqual(left, expected)
        if scenario.check:
            scenario.check(self, stage, runs)


if __name__ == "__main__":
    unittest.main()
