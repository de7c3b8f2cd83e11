"""Limits of the exchange: an answer too long to keep and a service that trickles or never
stops sending end the run in order, as a failed connection; a long answer that is no
archive still reaches the answer file whole."""

import re
import unittest

from support import (ERROR, WARNING, ServiceTest, Workspace, box, error_answer, md5_hex,
                     query_document, registry_document)

MIB = 1 << 20
QUERY, REGISTRY = "query", "registry"
ROWS = {QUERY: b"20150701,20150731,30712345678\r\n", REGISTRY: b"20150701,20150731,99999999999\r\n"}
DOCUMENTS = {QUERY: query_document(b"20150701", b"20150731", b"30712345678"),
             REGISTRY: registry_document(b"20150701", b"20150731")}
SENT_NAMES = {QUERY: "DFEServicioConsulta_" + md5_hex(DOCUMENTS[QUERY]).decode() + ".xml",
              REGISTRY: "DFEServicioDescargaPadron_" + md5_hex(DOCUMENTS[REGISTRY]).decode()
              + ".xml"}
FAILED = {QUERY: box(WARNING, b"ERROR AL RECUPERAR ALICUOTA"),
          REGISTRY: box(WARNING, b"ERROR AL BAJAR PADRON")}
FAILURE_LOOK = {QUERY: ERROR, REGISTRY: WARNING}

RATES = (b"<r><numeroComprobante>1</numeroComprobante>"
         b"<cuitContribuyente>30712345678</cuitContribuyente></r>")
RATES_LINE = b"30712345678,1,,,0.00,0.00,1,1\r\n"
SHORT_ARCHIVE = b"PK\x05\x06" + bytes(6)
TOO_LONG = re.escape(b"ERROR DE CONEXION: RESPUESTA DE ARBA EXCEDE EL LIMITE DE 1048576 BYTES")
TIMED_OUT = rb"ERROR DE CONEXION: Operation timed out after \d+ milliseconds.*"
QUICK = {"ZELQROTUM_TIMEOUT": "2", "ZELQROTUM_REGISTRY_TIMEOUT": "2"}

# What the answer file holds afterwards: the body and CR LF, nothing, or the bytes that
# arrived before the deadline.
WHOLE, EMPTY, PART = "whole", "empty", "part"


def padded(body, size):
    """The body followed by blanks up to `size` bytes."""
    return body + b" " * (size - len(body))


class ExchangeLimits(ServiceTest):
    def test_limits(self):
        not_zip = b"ERROR EN LA DESCARGA: RESPUESTA DE ARBA NO ES UN ARCHIVO ZIP"
        # name, service, answer, framing, environment, error line and the failure's box text
        # (patterns; None after a success; a box text of None is the line), answer file
        cases = [
            ("rate answer of 1 MiB", QUERY, padded(RATES, MIB), "length", {}, None, None,
             WHOLE),
            ("rate answer 1 byte over 1 MiB", QUERY, padded(RATES, MIB + 1), "length", {},
             TOO_LONG, None, EMPTY),
            ("rate answer without end", QUERY, RATES, "endless", {}, TOO_LONG, None, EMPTY),
            ("trickling rate answer", QUERY, RATES, "trickle", QUICK, TIMED_OUT, None, EMPTY),
            ("trickling registry answer", REGISTRY, SHORT_ARCHIVE * 10, "trickle", QUICK,
             TIMED_OUT, None, PART),
            ("registry keeps its own deadline", REGISTRY, SHORT_ARCHIVE, "trickle",
             {"ZELQROTUM_TIMEOUT": "1"}, None, None, WHOLE),
            ("long registry answer, error first", REGISTRY, padded(error_answer(), 3 * MIB),
             "length", {}, re.escape(b"ERROR,1001,CUIT INVALIDO"),
             re.escape(b"TIPO ERROR: ERROR\r\nCODIGO: 1001\r\nDESCRIPCION: CUIT INVALIDO"),
             WHOLE),
            ("long registry answer, error after the first MiB", REGISTRY,
             b" " * MIB + error_answer(), "length", {}, re.escape(not_zip),
             re.escape(not_zip.replace(b": ", b"\r\n")), WHOLE),
        ]
        for name, service, answer, framing, env, line, box_text, stored in cases:
            with self.subTest(name):
                self.ws = Workspace()
                self.addCleanup(self.ws.close)
                # A failure runs with its boxes shown, a success silent.
                silent = "S" if line is None else "N"
                self.ws.write("zelqrotumcabe.csv", ROWS[service])
                self.service.reply(body=answer, framing=framing)
                run = self.run_against_service("1,33123456789,pw," + silent, env=env)
                self.assertEqual(run.status, 0, run.stderr)
                files = self.ws.files()
                errors = files.pop("zelqrotx.txt", None)
                if line is None:
                    self.assertIsNone(errors)
                    self.assertEqual(run.boxes, [])
                else:
                    self.assertRegex(errors, b"^" + line + b"\r\n$")
                    self.assertEqual(len(run.boxes), 2, run.boxes)
                    self.assertEqual(run.boxes[0][:2], box(FAILURE_LOOK[service], b"")[:2])
                    self.assertRegex(run.boxes[0][2], b"^" + (box_text or line) + b"$")
                    self.assertEqual(run.boxes[1], FAILED[service])
                succeeded = line is None
                self.assertEqual(files.pop(SENT_NAMES[service], None),
                                 None if succeeded else DOCUMENTS[service])
                answered = files.pop("rotumrespuesta.xml")
                if stored == WHOLE:
                    self.assertEqual(answered, answer + b"\r\n")
                elif stored == EMPTY:
                    self.assertEqual(answered, b"")
                else:
                    self.assertTrue(len(answered) < len(answer) and answer.startswith(answered),
                                    answered)
                output = files.pop("zelqrotk.csv", None)
                archive = files.pop("PadronRGS072015.zip", None)
                if service == QUERY:
                    files.pop("pepe.xml")
                    self.assertEqual(output, RATES_LINE if succeeded else None)
                else:
                    self.assertEqual(archive, answer if succeeded else None)
                self.assertEqual(files.pop("zelqrotumcabe.csv"), ROWS[service])
                self.assertEqual(files, {})


if __name__ == "__main__":
    unittest.main()
