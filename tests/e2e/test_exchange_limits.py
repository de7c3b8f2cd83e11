"""Limits of the exchange at their edges: a rate answer of 1 MiB is kept and one byte more
is a failed connection; the registry download keeps its own deadline; of a long registry
answer that is no archive only the first MiB is searched, and the whole of it reaches the
answer file. (A service that trickles or never stops, and a huge answer, are rows of
test_faults.)"""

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

RATES = (b"<r><numeroComprobante>1</numeroComprobante>"
         b"<cuitContribuyente>30712345678</cuitContribuyente></r>")
RATES_LINE = b"30712345678,1,,,0.00,0.00,1,1\r\n"
SHORT_ARCHIVE = b"PK\x05\x06" + bytes(6)
TOO_LONG = b"ERROR DE CONEXION: RESPUESTA DE ARBA EXCEDE EL LIMITE DE 1048576 BYTES"
NOT_ZIP = b"ERROR EN LA DESCARGA: RESPUESTA DE ARBA NO ES UN ARCHIVO ZIP"


def padded(body, size):
    """The body followed by blanks up to `size` bytes."""
    return body + b" " * (size - len(body))


class ExchangeLimits(ServiceTest):
    def test_limits(self):
        # name, service, answer, framing, environment, the failure's boxes and error-file
        # line (None after a success, which runs silent), what the answer file holds
        too_long = [box(ERROR, TOO_LONG), FAILED[QUERY]]
        not_zip = [box(WARNING, NOT_ZIP.replace(b": ", b"\r\n")), FAILED[REGISTRY]]
        cases = [
            ("rate answer of 1 MiB", QUERY, padded(RATES, MIB), "length", {}, None, None,
             padded(RATES, MIB) + b"\r\n"),
            ("rate answer 1 byte over 1 MiB", QUERY, padded(RATES, MIB + 1), "length", {},
             too_long, TOO_LONG, b""),
            ("the registry's deadline is not the rate query's", REGISTRY, SHORT_ARCHIVE,
             "trickle", {"ZELQROTUM_TIMEOUT": "1"}, None, None, SHORT_ARCHIVE + b"\r\n"),
            ("long registry answer, error after the first MiB", REGISTRY,
             b" " * MIB + error_answer(), "length", {}, not_zip, NOT_ZIP,
             b" " * MIB + error_answer() + b"\r\n"),
        ]
        for name, service, answer, framing, env, boxes, line, stored in cases:
            with self.subTest(name):
                self.ws = Workspace()
                self.addCleanup(self.ws.close)
                succeeded = line is None
                self.ws.write("zelqrotumcabe.csv", ROWS[service])
                self.service.reply(body=answer, framing=framing)
                run = self.run_against_service(
                    "1,33123456789,pw," + ("S" if succeeded else "N"), env=env)
                self.assertOrderlyEnd(run, boxes or [])
                files = self.ws.files()
                self.assertEqual(files.pop("zelqrotumcabe.csv"), ROWS[service])
                self.assertEqual(files.pop("zelqrotx.txt", None), None if succeeded else line
                                 + b"\r\n")
                self.assertEqual(files.pop(SENT_NAMES[service], None),
                                 None if succeeded else DOCUMENTS[service])
                self.assertEqual(files.pop("rotumrespuesta.xml"), stored)
                if service == QUERY:
                    self.assertEqual(files.pop("pepe.xml"), DOCUMENTS[QUERY])
                    results = {"zelqrotk.csv": RATES_LINE} if succeeded else {}
                else:
                    results = {"PadronRGS072015.zip": answer} if succeeded else {}
                self.assertEqual(files, results)


if __name__ == "__main__":
    unittest.main()
