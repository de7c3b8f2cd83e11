"""The registry download against the stand-in: the archive arrives whole and its copy is
exactly the archive; every answer that is not an archive is a failure."""

import io
import os
import random
import unittest
import zipfile

from support import (PLAIN, REGISTRY_PATH, WARNING, WINE_CLOSE_NOTIFY, box, closed_port,
                     error_answer, file_time, md5_hex, needs_root, registry_document, ServiceTest,
                     skip_on_wine)

REQUEST_ROW = b"20150701,20150731,99999999999\r\n"
DOCUMENT = registry_document(b"20150701", b"20150731")
SENT_NAME = "DFEServicioDescargaPadron_" + md5_hex(DOCUMENT).decode() + ".xml"
DONE = box(PLAIN, b"PADRON BAJADO")
FAILED = box(WARNING, b"ERROR AL BAJAR PADRON")


def zip_archive(size):
    """A valid ZIP archive of one stored member of `size` random bytes."""
    data = random.Random(size).randbytes(size)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("padron.txt", data)
    return buffer.getvalue()


ARCHIVE = zip_archive(300_000)
SMALL_ARCHIVE = zip_archive(1000)
EMPTY_ARCHIVE = b"PK\x05\x06" + bytes(18)


class RegistryDownload(ServiceTest):
    def download(self, body, silent, framing="length", status=200, row=REQUEST_ROW):
        self.ws.write("zelqrotumcabe.csv", row)
        self.service.reply(body=body, status=status, framing=framing)
        return self.run_against_service("1,33123456789,pw," + silent)

    def test_archive_is_copied_byte_for_byte(self):
        for framing in ["length", "chunked", "close"]:
            with self.subTest(framing=framing):
                if framing == "close":
                    skip_on_wine(self, WINE_CLOSE_NOTIFY)
                run = self.download(ARCHIVE, "N", framing)
                self.assertOrderlyEnd(run, [DONE])
                files = self.ws.files()
                self.assertEqual(files["rotumrespuesta.xml"], ARCHIVE + b"\r\n")
                self.assertEqual(files["PadronRGS072015.zip"], ARCHIVE)
                with zipfile.ZipFile(self.ws.path("PadronRGS072015.zip")) as archive:
                    self.assertIsNone(archive.testzip())
                self.assertEqual(file_time(self.ws.path("PadronRGS072015.zip")),
                                 file_time(self.ws.path("rotumrespuesta.xml")))
                self.assertNotIn(SENT_NAME, files)
                self.assertNotIn("pepe.xml", files)
                self.assertNotIn("zelqrotx.txt", files)
                request = self.received[-1]
                self.assertEqual(request.path, REGISTRY_PATH)
                self.assertEqual([(p.name, p.filename, p.data) for p in request.parts], [
                    ("user", None, b"33123456789"), ("password", None, b"pw"),
                    ("file", SENT_NAME, DOCUMENT)])

    def test_small_archive_is_copied_with_a_warning(self):
        short = box(WARNING, b"ERROR COPIA DE rotumrespuesta.xml A PadronRGS072015.zip")
        # Only the signature makes an archive for the program, so the sizes at the limit
        # need no valid archive.
        at_limit = [b"PK\x03\x04" + bytes(size - 4) for size in (99_999, 100_000)]
        for archive, warned in [(SMALL_ARCHIVE, True), (EMPTY_ARCHIVE, True),
                                (at_limit[0], True), (at_limit[1], False)]:
            for silent, boxes in [("N", [DONE, short] if warned else [DONE]), ("S", [])]:
                with self.subTest(size=len(archive), silent=silent):
                    run = self.download(archive, silent)
                    self.assertOrderlyEnd(run, boxes)
                    self.assertEqual(self.ws.read("PadronRGS072015.zip"), archive)
                    self.assertIsNone(self.ws.read(SENT_NAME))

    def test_start_date_names_the_copy(self):
        cases = [(b"2015/07/01", "PadronRGS_02015.zip"), (b"2015\\/..", "PadronRGS__2015.zip"),
                 (b"201508", "PadronRGS082015.zip"), (b"2015", "PadronRGS2015.zip"),
                 (b"20", "PadronRGS20.zip")]
        for start, name in cases:
            with self.subTest(start=start):
                run = self.download(ARCHIVE, "S", row=start + b",20150731,99999999999\r\n")
                self.assertOrderlyEnd(run, [])
                self.assertEqual(self.ws.read(name), ARCHIVE)
                self.assertEqual(self.received[-1].parts[2].data,
                                 registry_document(start, b"20150731"))
                self.ws.path(name).unlink()

    def test_answers_that_are_no_archive(self):
        empty = (b"ERROR EN LA DESCARGA", b"RESPUESTA DE ARBA VACIA O NULA")
        not_zip = (b"ERROR EN LA DESCARGA", b"RESPUESTA DE ARBA NO ES UN ARCHIVO ZIP")
        html = b"<html><body><h1>503 Service Unavailable</h1></body></html>"
        # name, answer, status, (box head, box tail) or the error box, error-file line
        cases = [
            ("error answer", error_answer(), 200,
             box(WARNING, b"TIPO ERROR: ERROR\r\nCODIGO: 1001\r\nDESCRIPCION: CUIT INVALIDO"),
             b"ERROR,1001,CUIT INVALIDO"),
            ("error answer without mensajeError", error_answer(mensaje=None), 200,
             box(WARNING, b"TIPO ERROR: ERROR INDEFINIDO, REVISE EL XML...\r\nCODIGO: \r\n"
                          b"DESCRIPCION: "),
             b"ERROR INDEFINIDO, REVISE EL XML...,,"),
            ("empty answer", b"", 200, box(WARNING, b"\r\n".join(empty)), b": ".join(empty)),
            ("blank answer", b" \r\n\t", 200, box(WARNING, b"\r\n".join(empty)),
             b": ".join(empty)),
            ("HTML page", html, 503, box(WARNING, b"\r\n".join(not_zip)), b": ".join(not_zip)),
            ("XML without tipoError", error_answer().replace(b"tipoError", b"ns:tipoError"), 200,
             box(WARNING, b"\r\n".join(not_zip)), b": ".join(not_zip)),
            ("a ZIP signature cut short", b"PK\x03", 200, box(WARNING, b"\r\n".join(not_zip)),
             b": ".join(not_zip)),
        ]
        for name, answer, status, failure_box, line in cases:
            for silent, boxes in [("N", [failure_box, FAILED]), ("S", [])]:
                with self.subTest(name, silent=silent):
                    run = self.download(answer, silent, status=status)
                    self.assertOrderlyEnd(run, boxes)
                    files = self.ws.files()
                    self.assertEqual(files["zelqrotx.txt"], line + b"\r\n")
                    self.assertEqual(files["rotumrespuesta.xml"], answer + b"\r\n")
                    self.assertEqual(files[SENT_NAME], DOCUMENT)
                    self.assertFalse([n for n in files if n.startswith("PadronRGS")])

    def test_missing_answer_is_an_orderly_failure(self):
        for framing in ["cut-length", "cut-chunked", "reset", "tls-truncate", None]:
            for silent in ["N", "S"]:
                with self.subTest(framing=framing, silent=silent):
                    self.ws.write("zelqrotumcabe.csv", REQUEST_ROW)
                    if framing is None:
                        run = self.ws.run("1,33123456789,pw," + silent, port=closed_port())
                    else:
                        self.service.reply(body=ARCHIVE, framing=framing)
                        run = self.run_against_service("1,33123456789,pw," + silent)
                    self.assertEqual(run.status, 0, run.stderr)
                    files = self.ws.files()
                    line = files["zelqrotx.txt"]
                    self.assertTrue(line.startswith(b"ERROR DE CONEXION: "), line)
                    self.assertEqual(line.count(b"\r\n"), 1)
                    expected = [] if silent == "S" else [box(WARNING, line[:-2]), FAILED]
                    self.assertEqual(run.boxes, expected)
                    self.assertEqual(files[SENT_NAME], DOCUMENT)
                    self.assertFalse([n for n in files if n.startswith("PadronRGS")])
                    # No part of the archive is kept as if it were the answer.
                    self.assertEqual(files.get("rotumrespuesta.xml"), None if framing is None
                                     else b"")

    @needs_root
    def test_unreadable_request_document_is_not_deleted(self):
        # A document that cannot be read (nor written anew) has no digest, so its sent name
        # is its own name; it must survive the naming step and stay after the failed download.
        name = "DFEServicioDescargaPadron_.xml"
        self.ws.write("zelqrotumcabe.csv", REQUEST_ROW)
        os.chown(self.ws.write(name, b"old", mode=0o222), 65534, 65534)
        self.service.reply(body=error_answer())
        run = self.run_against_service("1,33123456789,pw,S", unprivileged=True)
        self.assertOrderlyEnd(run, [box(PLAIN, b"Error en el renombrado...\r\n%s\r\n%s"
                                        % (name.encode(), name.encode()))])
        self.assertEqual(self.ws.read(name), b"old")
        self.assertEqual(self.received[-1].parts[2].data, b"")


if __name__ == "__main__":
    unittest.main()
