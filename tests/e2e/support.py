"""Shared helpers of the end-to-end tests.

Each test runs the built program (ZELQROTUM_BINARY) in a fresh temporary current folder,
against the local HTTPS stand-in of the agency's service, with the boxes recorded to a file
and the throwaway CA as the only trusted one. The testing host is reached as "localhost"
and the production host as "127.0.0.1", so the request's Host header tells which was used.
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

# Permissions bind only for another account than the files' owner, and only root can take
# one on; elsewhere the tests that need it are skipped rather than failed.
needs_root = unittest.skipUnless(os.geteuid() == 0, "needs root to run as another account")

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
            "ZELQROTUM_BOXES": "record:" + str(record),
            "ZELQROTUM_CA_FILE": certificates().ca,
            "ZELQROTUM_HOST_PRUEBA": "localhost:%d" % port,
            "ZELQROTUM_HOST_PRODUCCION": "127.0.0.1:%d" % port,
            "ZELQROTUM_CONNECT_TIMEOUT": "20",
            "ZELQROTUM_LOW_SPEED_TIME": "20",
        }
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        record.write_bytes(b"")
        os.chmod(record, 0o666)
        command = [BINARY] + ([settings] if settings is not None else [])
        if unprivileged:
            command = NOBODY + command
        command = list(prefix) + command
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
