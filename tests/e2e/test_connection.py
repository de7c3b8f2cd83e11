"""Connections that fail or break off: refused, a certificate the program must not trust,
and a transfer cut short, for the rate query."""

import unittest

from support import (ERROR, WARNING, ProgramTest, ServiceTest, box, certificates,
                     closed_port, query_document)
from standin import StandIn

REQUEST_ROW = b"20150701,20150731,30712345678\r\n"
FAILED = box(WARNING, b"ERROR AL RECUPERAR ALICUOTA")


class FailedConnection(ProgramTest):
    def run_query(self, port, silent):
        self.ws.write("zelqrotumcabe.csv", REQUEST_ROW)
        return self.ws.run("1,33123456789,pw," + silent, port=port)

    def check_connection_failure(self, port):
        for silent in ["N", "S"]:
            with self.subTest(silent=silent):
                run = self.run_query(port, silent)
                self.assertEqual(run.status, 0, run.stderr)
                errors = self.ws.read("zelqrotx.txt")
                self.assertTrue(errors.startswith(b"ERROR DE CONEXION: "), errors)
                self.assertTrue(errors.endswith(b"\r\n") and errors.count(b"\r\n") == 1)
                self.assertGreater(len(errors), len(b"ERROR DE CONEXION: \r\n"))
                expected = [] if silent == "S" else [box(ERROR, errors[:-2]), FAILED]
                self.assertEqual(run.boxes, expected)
                files = self.ws.files()
                self.assertNotIn("rotumrespuesta.xml", files)
                self.assertEqual(files["pepe.xml"],
                                 query_document(b"20150701", b"20150731", b"30712345678"))
                self.assertEqual(len([n for n in files if n.startswith("DFEServicio")]), 1)

    def test_refused(self):
        self.check_connection_failure(closed_port())

    def test_untrusted_or_wrong_certificate(self):
        keys = certificates()
        for name, cert, key in [("untrusted CA", keys.rogue, keys.rogue_key),
                                ("other host name", keys.other, keys.other_key)]:
            with self.subTest(name), StandIn(cert, key) as service:
                self.check_connection_failure(service.port)
                self.assertEqual(service.requests, [])


class BrokenTransfer(ServiceTest):
    def test_cut_answer_is_no_answer(self):
        for framing in ["cut-length", "cut-chunked", "reset", "tls-truncate"]:
            with self.subTest(framing=framing):
                self.ws.write("zelqrotumcabe.csv", REQUEST_ROW)
                self.service.reply(body=b"<cuitContribuyente>1</cuitContribuyente>" * 100,
                                   framing=framing)
                run = self.run_against_service("1,33123456789,pw,N")
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.boxes, [
                    box(ERROR, b"ERROR EN LA CONSULTA\r\nRESPUESTA DE ARBA VACIA O NULA"), FAILED])
                self.assertEqual(self.ws.read("rotumrespuesta.xml"), b"")
                self.assertEqual(self.ws.read("zelqrotx.txt"),
                                 b"ERROR EN LA CONSULTA: RESPUESTA DE ARBA VACIA O NULA\r\n")
                self.assertIsNone(self.ws.read("zelqrotk.csv"))


if __name__ == "__main__":
    unittest.main()
