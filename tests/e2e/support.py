"""Shared helpers of the end-to-end tests.

Each test runs the built program (ZELQROTUM_BINARY) in a fresh temporary current folder,
against the local HTTPS stand-in of the agency's service, with the boxes recorded to a file
and the throwaway CA as the only trusted one. The testing host is reached as "localhost"
and the production host as "127.0.0.1", so the request's Host header tells which was used.

The Windows build's programs (names ending in ".exe") run under Wine: in the prefix of the
account that runs them (WINEPREFIX, ZELQROTUM_NOBODY_WINEPREFIX for the account nobody),
with their arguments as UTF-8 and every path they are given in Windows terms.
"""

import atexit
import hashlib
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import unittest

import pki
from standin import StandIn

BINARY = os.environ.get("ZELQROTUM_BINARY", "")
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
ON_WINE = BINARY.endswith(".exe")
# The folder separator that the program appends to a folder setting.
SEP = b"\\" if ON_WINE else b"/"
NOBODY_WINEPREFIX = os.environ.get("ZELQROTUM_NOBODY_WINEPREFIX", "")

# Permissions bind only for another account than the files' owner, and only root can take
# one on; elsewhere the tests that need it are skipped rather than failed. Wine refuses a
# prefix that the account does not own, so under Wine that account needs one of its own.
needs_root = unittest.skipUnless(
    os.geteuid() == 0 and (NOBODY_WINEPREFIX or not ON_WINE),
    "needs root to run as another account (and under Wine ZELQROTUM_NOBODY_WINEPREFIX)")

# What Wine cannot show of the real system, so the tests that need it are skipped there.
WINE_CLOSE_NOTIFY = ("Wine's Schannel never signals close_notify, so every body that the "
                     "connection's close ends fails")
WINE_ADDRESS_SPACE = "an address-space limit kills Wine itself"
WINE_SYSTEM_STORE = ("a mount namespace does not hide the Linux store from Wine, whose Schannel "
                     "accepts any certificate without a CA file")


def not_on_wine(reason):
    return unittest.skipIf(ON_WINE, "under Wine: " + reason)


def skip_on_wine(test, reason):
    """Skips the rest of the test (or of its subtest) under Wine."""
    if ON_WINE:
        test.skipTest("under Wine: " + reason)


def host_path(path):
    """A path as the program takes it: under Wine on its drive Z:, which is the root folder."""
    return "Z:" + str(path).replace("/", "\\") if ON_WINE else str(path)


def file_time(path):
    """A file's modification time in the steps the program's system keeps: Windows keeps
    file times in units of 100 ns."""
    nanoseconds = os.stat(path).st_mtime_ns
    return nanoseconds // 100 if ON_WINE else nanoseconds


def _argument(value):
    # Wine takes arguments in the Unix locale's encoding (UTF-8 here) and hands them to the
    # program in its ANSI code page, Windows-1252; a byte that is not UTF-8 arrives mangled.
    if ON_WINE and isinstance(value, bytes):
        return value.decode("cp1252").encode()
    return value


def program_command(program, args, unprivileged=False):
    """The command that runs one of the build's programs with `args` (text, or bytes in
    Windows-1252), as the account nobody when `unprivileged`."""
    command = [program, *(_argument(a) for a in args)]
    if ON_WINE:
        prefix = NOBODY_WINEPREFIX if unprivileged else os.environ.get("WINEPREFIX", "")
        command = ["env", "WINEPREFIX=" + prefix, "wine", *command]
    return (NOBODY if unprivileged else []) + command


def wine_environment():
    """The variables that Wine needs, the suite's own where it has them: quiet, and no Mono or
    Gecko installer that would stop a prefix's start with a window of its own."""
    if not ON_WINE:
        return {}
    found = {name: os.environ[name] for name in ("WINEDEBUG", "WINEDLLOVERRIDES")
             if name in os.environ}
    return {"LANG": "C.UTF-8", "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
            **found}

VERSION = b"ZELQROTUM 2.1"
TEST_MODE_WARNING = (
    b"Atenci\xf3n!!!\r\n"
    b"Esta versi\xf3n es una demo y los datos obtenidos con ella NO\r\n"
    b"SON VERIDICOS ya que provienen del servidor de testing de Arba"
)
QUERY_PATH = "/DomicilioElectronico/SeguridadCliente/dfeServicioConsulta.do"
REGISTRY_PATH = "/DomicilioElectronico/SeguridadCliente/dfeServicioDescargaPadron.do"
XML_DECLARATION = b'<?xml version = "1.0" encoding = "ISO-8859-1"?>'

PLAIN, WARNING, ERROR = "plain", "warning", "error"


def box(look, text):
    """A box titled with the version text, as the record back-end writes it."""
    return (look, VERSION, text)


TEST_MODE_BOX = box(WARNING, TEST_MODE_WARNING)


def crlf_lines(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def md5_hex(data):
    return hashlib.md5(data).hexdigest().encode()


_certificates = None


def certificates():
    """The throwaway PKI, made once per test process and readable by the unprivileged user."""
    global _certificates
    if _certificates is None:
        folder = tempfile.mkdtemp(prefix="zelqrotum-pki-")
        os.chmod(folder, 0o755)
        atexit.register(shutil.rmtree, folder, True)
        _certificates = pki.make_pki(folder)
        for entry in pathlib.Path(folder).rglob("*"):
            os.chmod(entry, 0o755 if entry.is_dir() else 0o644)
    return _certificates


def closed_port():
    """A loopback port that nothing listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _unescape(field):
    out = bytearray()
    escapes = {ord("\\"): b"\\", ord("r"): b"\r", ord("n"): b"\n", ord("t"): b"\t"}
    i = 0
    while i < len(field):
        if field[i] == ord("\\") and i + 1 < len(field):
            out += escapes[field[i + 1]]
            i += 2
        else:
            out.append(field[i])
            i += 1
    return bytes(out)


def parse_boxes(record):
    boxes = []
    for line in record.split(b"\n")[:-1]:
        look, title, text = line.split(b"\t")
        boxes.append((look.decode(), _unescape(title), _unescape(text)))
    return boxes


class Run:
    def __init__(self, status, boxes, stderr):
        self.status = status
        self.boxes = boxes
        self.stderr = stderr


class Workspace:
    """A temporary current folder for runs of the program, open to the unprivileged user."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="zelqrotum-e2e-"))
        os.chmod(self.root, 0o755)
        self.cwd = self.root / "cwd"
        self.cwd.mkdir()
        os.chmod(self.cwd, 0o777)
        self.record = self.root / "boxes.txt"

    def close(self):
        for folder in self.root.rglob("*"):
            if folder.is_dir():
                os.chmod(folder, 0o777)
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        return self.cwd / name

    def write(self, name, data, mode=None):
        target = self.path(name)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        if mode is not None:
            os.chmod(target, mode)
        return target

    def read(self, name):
        target = self.path(name)
        return target.read_bytes() if target.exists() else None

    def files(self):
        """Every file below the current folder, by its name relative to it."""
        return {
            entry.relative_to(self.cwd).as_posix(): entry.read_bytes()
            for entry in sorted(self.cwd.rglob("*"))
            if entry.is_file()
        }

    def start(self, settings=None, port=None, env=None, unprivileged=False, prefix=(),
              record=None):
        """Starts the program once, its boxes recorded to `record` (self.record unless
        given), and gives the running process; settings is the settings argument as bytes or
        text. `prefix` is a command that runs the program, such as prlimit with its limits."""
        port = port or closed_port()
        record = record or self.record
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            **wine_environment(),
            "ZELQROTUM_BOXES": "record:" + host_path(record),
            "ZELQROTUM_CA_FILE": host_path(certificates().ca),
            "ZELQROTUM_HOST_PRUEBA": "localhost:%d" % port,
            "ZELQROTUM_HOST_PRODUCCION": "127.0.0.1:%d" % port,
            "ZELQROTUM_CONNECT_TIMEOUT": "20",
            "ZELQROTUM_LOW_SPEED_TIME": "20",
        }
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        record.write_bytes(b"")
        os.chmod(record, 0o666)
        args = [settings] if settings is not None else []
        command = list(prefix) + program_command(BINARY, args, unprivileged)
        return subprocess.Popen(command, cwd=self.cwd, env=environment,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def finish(self, process, record=None):
        """Waits for a process that start() gave and gives its Run."""
        try:
            _, stderr = process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        return Run(process.returncode, parse_boxes((record or self.record).read_bytes()),
                   stderr)

    def run(self, settings=None, port=None, env=None, unprivileged=False, prefix=()):
        """Runs the program once and waits for its end (see start())."""
        return self.finish(self.start(settings, port, env, unprivileged, prefix))


class ProgramTest(unittest.TestCase):
    """A test with a fresh workspace per test method."""

    def setUp(self):
        if not BINARY:
            self.skipTest("ZELQROTUM_BINARY is not set")
        self.ws = Workspace()
        self.addCleanup(self.ws.close)

    def assertOrderlyEnd(self, run, boxes):
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.boxes, boxes)


class ServiceTest(ProgramTest):
    """A test class with one stand-in of the service for all its tests."""

    @classmethod
    def setUpClass(cls):
        keys = certificates()
        cls.service = StandIn(keys.server, keys.key)
        cls.service.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.service.__exit__(None, None, None)

    def run_against_service(self, settings, **kwargs):
        """Runs the program against the class's stand-in; its requests go to self.received."""
        before = len(self.service.requests)
        run = self.ws.run(settings, port=self.service.port, **kwargs)
        self.received = self.service.requests[before:]
        return run


def query_document(desde, hasta, cuit):
    """The rate query's request document as the program writes it."""
    return crlf_lines(
        XML_DECLARATION,
        b"<CONSULTA-ALICUOTA>",
        b"     <fechaDesde>" + desde + b"</fechaDesde>",
        b"     <fechaHasta>" + hasta + b"</fechaHasta>",
        b"     <cantidadContribuyentes>1</cantidadContribuyentes>",
        b'     <contribuyentes class="list">',
        b"          <contribuyente>",
        b"               <cuitContribuyente>" + cuit + b"</cuitContribuyente>",
        b"          </contribuyente>",
        b"     </contribuyentes>",
        b"</CONSULTA-ALICUOTA>",
    )


def registry_document(desde, hasta):
    """The registry download's request document as the program writes it."""
    return crlf_lines(
        XML_DECLARATION,
        b"<DESCARGA-PADRON>",
        b"     <fechaDesde>" + desde + b"</fechaDesde>",
        b"     <fechaHasta>" + hasta + b"</fechaHasta>",
        b"</DESCARGA-PADRON>",
    )


def error_answer(tipo=b"ERROR", codigo=b"1001", mensaje=b"CUIT INVALIDO"):
    parts = [b"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", b"<DFEError>"]
    for name, value in [(b"tipoError", tipo), (b"codigoError", codigo),
                        (b"mensajeError", mensaje)]:
        if value is not None:
            parts.append(b"<%s>%s</%s>" % (name, value, name))
    parts.append(b"</DFEError>")
    return b"".join(parts)
