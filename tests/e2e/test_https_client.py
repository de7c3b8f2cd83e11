"""The HTTPS client against the stand-in service: outcomes, bodies and the request sent.

Drives tests/tools/post_form (ZELQROTUM_POST_FORM), which posts one form as the client
does and writes the body it receives to a file created once the connection is open.
"""

import os
import shutil
import socket
import subprocess
import tempfile
import unittest

import pki
from standin import StandIn
from support import (ON_WINE, WINE_CLOSE_NOTIFY, WINE_SYSTEM_STORE, host_path, not_on_wine,
                     program_command, skip_on_wine, wine_environment)

PATH = "/DomicilioElectronico/SeguridadCliente/dfeServicioConsulta.do"
EVERY_BYTE = bytes(range(256))


class HttpsClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = os.environ.get("ZELQROTUM_POST_FORM")
        if not cls.program:
            raise unittest.SkipTest("ZELQROTUM_POST_FORM not given")
        cls.folder = cls.enterClassContext(tempfile.TemporaryDirectory())
        cls.pki = pki.make_pki(cls.folder)
        cls.service = cls.enterClassContext(StandIn(cls.pki.server, cls.pki.key))

    def setUp(self):
        self.work = self.enterContext(tempfile.TemporaryDirectory())
        self.document = os.path.join(self.work, "DFEServicioConsulta_abc.xml")
        with open(self.document, "wb") as out:
            out.write(b"<?xml version=\"1.0\"?>\r\n<CONSULTA>\xF3\x00</CONSULTA>\r\n")
        self.out = os.path.join(self.work, "answer")

    def post(self, port=None, host="localhost", user="20123456789", password="583917",
             document=None, ca_file=None, prefix=()):
        """Posts the form; gives the program's report as a dict. ca_file "" trusts the
        system's store; `prefix` is a command that runs the program."""
        url = "https://%s:%d%s" % (host, port or self.service.port, PATH)
        ca_file = self.pki.ca if ca_file is None else ca_file
        env = dict(os.environ, **wine_environment(),
                   ZELQROTUM_CA_FILE=host_path(ca_file) if ca_file else "")
        for proxy in ("http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(proxy, None)
        args = [url, user, password, host_path(document or self.document),
                "DFEServicioConsulta_abc.xml", host_path(self.out)]
        done = subprocess.run([*prefix, *program_command(self.program, args)],
                              env=env, capture_output=True, timeout=120, check=True)
        lines = done.stdout.decode("latin-1").splitlines()
        return dict(line.split(" ", 1) for line in lines)

    def received(self):
        with open(self.out, "rb") as answer:
            return answer.read()

    def test_whole_bodies_are_answers(self):
        for framing in ("length", "chunked", "close"):
            for body in (b"", EVERY_BYTE * 1200):
                with self.subTest(framing=framing, size=len(body)):
                    if framing == "close":
                        skip_on_wine(self, WINE_CLOSE_NOTIFY)
                    self.service.reply(body, framing=framing)
                    report = self.post()
                    self.assertEqual(report["outcome"], "answered")
                    self.assertEqual(report["connected"], "1")
                    self.assertEqual(report["description"], "")
                    self.assertEqual(self.received(), body)

    def test_large_body_streamed_from_a_file_arrives_intact(self):
        archive = os.path.join(self.work, "archive.zip")
        with open(archive, "wb") as out:
            out.write(b"PK\x03\x04" + os.urandom(12 << 20))
        for framing in ("length", "close"):
            with self.subTest(framing=framing):
                if framing == "close":
                    skip_on_wine(self, WINE_CLOSE_NOTIFY)
                self.service.reply_file(archive, framing=framing)
                self.assertEqual(self.post()["outcome"], "answered")
                with open(archive, "rb") as sent:
                    self.assertEqual(self.received(), sent.read())

    def test_error_status_is_an_answer(self):
        self.service.reply(b"<html>Internal error</html>", status=500)
        self.assertEqual(self.post()["outcome"], "answered")
        self.assertEqual(self.received(), b"<html>Internal error</html>")

    def test_broken_off_bodies_are_no_answer(self):
        for framing in ("cut-length", "cut-chunked", "reset", "tls-truncate"):
            with self.subTest(framing=framing):
                self.service.reply(EVERY_BYTE * 400, framing=framing)
                report = self.post()
                self.assertEqual(report["outcome"], "no-answer")
                self.assertEqual(report["connected"], "1")
                self.assertNotEqual(report["description"], "")

    def test_failed_connections_are_not_connected(self):
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            refused_port = unused.getsockname()[1]
        rogue = self.enterContext(StandIn(self.pki.rogue, self.pki.rogue_key))
        other = self.enterContext(StandIn(self.pki.other, self.pki.other_key))
        # libcurl words a refused chain in the terms of its TLS back-end.
        cases = {
            "refused": (refused_port, "Failed to connect"),
            "untrusted CA": (rogue.port, "trust error" if ON_WINE else "certificate"),
            "other host's certificate": (other.port, "localhost"),
        }
        for what, (port, words) in cases.items():
            with self.subTest(what):
                report = self.post(port=port)
                self.assertEqual(report["outcome"], "not-connected")
                self.assertEqual(report["connected"], "0")
                self.assertIn(words, report["description"])
                self.assertFalse(os.path.exists(self.out))
        self.assertEqual(rogue.requests + other.requests, [])

    @not_on_wine(WINE_SYSTEM_STORE)
    def test_ca_file_replaces_the_system_store(self):
        # In a mount namespace of its own the system's store holds the untrusted CA in its
        # folder of hashed names, and another CA in its bundle file.
        system_store = "/etc/ssl/certs"
        if shutil.which("unshare") is None or not os.path.isdir(system_store):
            self.skipTest("no unshare or no system store at " + system_store)
        if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
            self.skipTest("mount namespaces are not permitted here")
        store = self.enterContext(tempfile.TemporaryDirectory())
        subject_hash = subprocess.run(
            ["openssl", "x509", "-hash", "-noout", "-in", self.pki.rogue_ca],
            capture_output=True, text=True, check=True).stdout.strip()
        shutil.copy(self.pki.rogue_ca, os.path.join(store, subject_hash + ".0"))
        shutil.copy(self.pki.ca, os.path.join(store, "ca-certificates.crt"))
        in_namespace = ["unshare", "--mount", "sh", "-c",
                        'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh", store,
                        system_store]
        rogue = self.enterContext(StandIn(self.pki.rogue, self.pki.rogue_key))
        rogue.reply(b"<r/>")
        for ca_file, outcome in [("", "answered"), (self.pki.ca, "not-connected")]:
            with self.subTest(ca_file=ca_file):
                report = self.post(port=rogue.port, ca_file=ca_file, prefix=in_namespace)
                self.assertEqual(report["outcome"], outcome, report["description"])

    def test_certificate_for_the_address_is_accepted(self):
        self.service.reply(b"<r/>")
        self.assertEqual(self.post(host="127.0.0.1")["outcome"], "answered")

    def test_request_as_the_service_receives_it(self):
        self.service.reply(b"<r/>")
        before = len(self.service.requests)
        self.post(user=" 20123456789 ", password=b"\t mi clave%\xf3 \t ")
        request = self.service.requests[before]
        self.assertEqual((request.method, request.path, request.version),
                         ("POST", PATH, "HTTP/1.1"))
        self.assertEqual(request.header("Host"), "localhost:%d" % self.service.port)
        self.assertEqual(request.header("Connection"), "close")
        self.assertIsNone(request.header("Expect"))
        self.assertIsNone(request.header("Transfer-Encoding"))
        self.assertEqual(request.header("Content-Type"),
                         "multipart/form-data; boundary=" + request.boundary.decode())
        self.assertEqual(request.header("Content-Length"), str(len(request.body)))
        self.assertEqual(request.body_with_token(), (
            b"--BOUNDARY\r\n"
            b"Content-Disposition: form-data; name=\"user\"\r\n\r\n"
            b"20123456789\r\n"
            b"--BOUNDARY\r\n"
            b"Content-Disposition: form-data; name=\"password\"\r\n\r\n"
            b"mi+clave%25%F3+%09\r\n"
            b"--BOUNDARY\r\n"
            b"Content-Disposition: form-data; name=\"file\"; "
            b"filename=\"DFEServicioConsulta_abc.xml\"\r\n"
            b"Content-Type: text/xml\r\n\r\n"
            b"<?xml version=\"1.0\"?>\r\n<CONSULTA>\xF3\x00</CONSULTA>\r\n"
            b"\r\n"
            b"--BOUNDARY--\r\n"))

    def test_unreadable_file_sends_an_empty_part(self):
        self.service.reply(b"<r/>")
        before = len(self.service.requests)
        report = self.post(document=os.path.join(self.work, "missing.xml"))
        self.assertEqual(report["outcome"], "answered")
        parts = self.service.requests[before].parts
        self.assertEqual([(p.name, p.filename, p.content_type, p.data) for p in parts], [
            ("user", None, None, b"20123456789"),
            ("password", None, None, b"583917"),
            ("file", "DFEServicioConsulta_abc.xml", "text/xml", b""),
        ])


if __name__ == "__main__":
    unittest.main()
