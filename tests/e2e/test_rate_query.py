"""The rate query against the stand-in: the request document and form as the service
receives them, every kind of answer, and the files and boxes each one leaves."""

import unittest

from support import (ERROR, PLAIN, QUERY_PATH, REGISTRY_PATH, SEP, TEST_MODE_BOX, WARNING,
                     WINE_CLOSE_NOTIFY, ServiceTest, box, error_answer, md5_hex, query_document,
                     skip_on_wine)

REQUEST_ROW = b"20150701,20150731,30712345678\r\n"
DOCUMENT = query_document(b"20150701", b"20150731", b"30712345678")
SENT_NAME = "DFEServicioConsulta_" + md5_hex(DOCUMENT).decode() + ".xml"
RATES = {
    b"numeroComprobante": b"123456",
    b"fechaDesde": b"20150701",
    b"fechaHasta": b"20150731",
    b"cuitContribuyente": b"30712345678",
    b"alicuotaPercepcion": b"3,00",
    b"alicuotaRetencion": b"1,50",
    b"grupoPercepcion": b"2",
    b"grupoRetencion": b"3",
}
MESSAGE = (b"CONSULTA N\xba: 123456\r\nALICUOTA PERCEPCION: 3,00\r\nALICUOTA RETENCION: 1,50\r\n"
           b"GRUPO PERCEP.: 2\r\nGRUPO RETEN.: 3\r\nFECHA VIGENCIA DESDE: 20150701\r\n"
           b"FECHA VIGENCIA HASTA: 20150731\r\nCUIT: 30712345678")
OUTPUT = b"30712345678,123456,20150701,20150731,3.00,1.50,2,3\r\n"
FAILED = box(WARNING, b"ERROR AL RECUPERAR ALICUOTA")


def form_body(user, password, document):
    """The multipart body as the service receives it, its boundary written BOUNDARY."""
    return (b"--BOUNDARY\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n%s\r\n"
            b"--BOUNDARY\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n%s\r\n"
            b"--BOUNDARY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"%s\"\r\n"
            b"Content-Type: text/xml\r\n\r\n%s\r\n--BOUNDARY--\r\n"
            % (user, password, SENT_NAME.encode(), document))


def rates_answer(**changes):
    """A rates answer; a value of None leaves its element out."""
    values = dict(RATES)
    values.update({name.encode(): value for name, value in changes.items()})
    elements = b"".join(b"<%s>%s</%s>" % (name, value, name)
                        for name, value in values.items() if value is not None)
    return (b'<?xml version="1.0" encoding="ISO-8859-1"?>\r\n<CONSULTA-ALICUOTA-RESPONSE>'
            + elements + b"</CONSULTA-ALICUOTA-RESPONSE>\r\n")


class RateQuery(ServiceTest):
    def query(self, settings, body, status=200, framing="length", env=None):
        self.ws.write("zelqrotumcabe.csv", REQUEST_ROW)
        self.service.reply(body=body, status=status, framing=framing)
        return self.run_against_service(settings, env=env)

    def test_answers(self):
        error_box = box(ERROR, b"TIPO ERROR: ERROR\r\nCODIGO: 1001\r\nDESCRIPCION: CUIT INVALIDO")
        undefined_box = box(ERROR, b"TIPO ERROR: ERROR INDEFINIDO, REVISE EL XML...\r\nCODIGO: "
                                   b"\r\nDESCRIPCION: ")
        empty_box = box(ERROR, b"ERROR EN LA CONSULTA\r\nRESPUESTA DE ARBA VACIA O NULA")
        empty_line = b"ERROR EN LA CONSULTA: RESPUESTA DE ARBA VACIA O NULA\r\n"
        undefined_line = b"ERROR INDEFINIDO, REVISE EL XML...,,\r\n"
        # name, settings, answer, status, boxes, output file, error file
        cases = [
            ("production", "1,33123456789,pw,N", rates_answer(), 200,
             [box(PLAIN, MESSAGE)], OUTPUT, None),
            ("test mode, silent", "0,33123456789,pw,S", rates_answer(), 200,
             [TEST_MODE_BOX], OUTPUT, None),
            ("error status is still the answer", "1,33123456789", rates_answer(), 500,
             [], OUTPUT, None),
            ("error answer", "1,33123456789,pw,N", error_answer(), 200,
             [error_box, FAILED], None, b"ERROR,1001,CUIT INVALIDO\r\n"),
            ("error answer, silent", "1,33123456789", error_answer(), 400,
             [], None, b"ERROR,1001,CUIT INVALIDO\r\n"),
            ("error answer without mensajeError", "1,33123456789,pw,N",
             error_answer(mensaje=None), 200, [undefined_box, FAILED], None, undefined_line),
            ("rates without cuitContribuyente", "1,33123456789",
             rates_answer(cuitContribuyente=None), 200, [], None, undefined_line),
            ("text before the rates", "1,33123456789", b"Service error\n" + rates_answer(), 200,
             [], None, undefined_line),
            ("rates after an error answer", "1,33123456789", error_answer() + rates_answer(),
             200, [], None, b"ERROR,1001,CUIT INVALIDO\r\n"),
            ("empty answer", "1,33123456789,pw,N", b"", 200, [empty_box, FAILED], None,
             empty_line),
            ("blank answer, silent", "1,33123456789", b" \r\n\t \n", 200, [], None, empty_line),
            ("no receipt number", "1,33123456789,pw,N", rates_answer(numeroComprobante=b" "),
             200, [box(ERROR, b"ERROR CODIGO: "), FAILED], b"ERROR        \r\n",
             b"ERROR CODIGO: \r\n"),
            ("no receipt number element, silent", "1,33123456789",
             rates_answer(numeroComprobante=None), 200, [], b"ERROR        \r\n",
             b"ERROR CODIGO: \r\n"),
            ("rate and group defaults", "1,33123456789",
             rates_answer(alicuotaPercepcion=b"", alicuotaRetencion=None,
                          grupoPercepcion=b"  ", grupoRetencion=None), 200,
             [], b"30712345678,123456,20150701,20150731,0.00,0.00,1,1\r\n", None),
            ("commas in rates only become points", "1,33123456789",
             rates_answer(alicuotaPercepcion=b"1,5", alicuotaRetencion=b"0,25,1",
                          fechaDesde=b"2015,07", grupoRetencion=b"a&amp;b"), 200,
             [], b"30712345678,123456,2015,07,20150731,1.5,0.25.1,2,a&b\r\n", None),
            ("the answer's CUIT is written", "1,33123456789",
             rates_answer(cuitContribuyente=b"20111111112"), 200,
             [], b"20111111112,123456,20150701,20150731,3.00,1.50,2,3\r\n", None),
        ]
        for name, settings, answer, status, boxes, output, errors in cases:
            with self.subTest(name):
                run = self.query(settings, answer, status)
                self.assertOrderlyEnd(run, boxes)
                files = self.ws.files()
                self.assertEqual(files.get("zelqrotk.csv"), output)
                self.assertEqual(files.get("zelqrotx.txt"), errors)
                stored = b"" if answer.strip() == b"" else answer + b"\r\n"
                self.assertEqual(files.get("rotumrespuesta.xml"), stored)
                self.assertEqual(files.get("pepe.xml"), DOCUMENT)
                self.assertNotIn("DFEServicioConsulta_.xml", files)
                # The sent document stays after a failure only.
                succeeded = output not in (None, b"ERROR        \r\n")
                self.assertEqual(files.get(SENT_NAME), None if succeeded else DOCUMENT)
                self.assertEqual(len(self.received), 1)
                request = self.received[0]
                self.assertEqual((request.method, request.path), ("POST", QUERY_PATH))
                host = "localhost" if settings.startswith("0") else "127.0.0.1"
                self.assertEqual(request.header("Host"), "%s:%d" % (host, self.service.port))

    def test_chunked_and_closing_answers(self):
        for framing in ["chunked", "close"]:
            with self.subTest(framing=framing):
                if framing == "close":
                    skip_on_wine(self, WINE_CLOSE_NOTIFY)
                run = self.query("1,33123456789", rates_answer(), framing=framing)
                self.assertOrderlyEnd(run, [])
                self.assertEqual(self.ws.read("zelqrotk.csv"), OUTPUT)
                self.assertEqual(self.ws.read("rotumrespuesta.xml"), rates_answer() + b"\r\n")

    def test_form_as_received(self):
        # The password is trimmed and form-encoded; setting 3 empty takes the default. The
        # body is compared byte for byte, its boundary aside.
        cases = [
            (b"1,33123456789, p@ss w/rd;\xe9+%&._  ,S", None, b"p%40ss+w/rd;%E9%2B%25&._"),
            (b"1,33123456789", None, b"583917"),
            (b"1,33123456789,   ", "654321", b"654321"),
            (b"1,33123456789,\t\tabc ", "654321", b"abc"),
        ]
        for settings, default, password in cases:
            with self.subTest(settings=settings):
                self.query(settings, rates_answer(),
                           env={"ZELQROTUM_PASSWORD_DEFAULT": default})
                parts = self.received[-1].parts
                self.assertEqual([(p.name, p.filename, p.content_type) for p in parts],
                                 [("user", None, None), ("password", None, None),
                                  ("file", SENT_NAME, "text/xml")])
                self.assertEqual([p.data for p in parts], [b"33123456789", password, DOCUMENT])
                self.assertEqual(self.received[-1].body_with_token(),
                                 form_body(b"33123456789", password, DOCUMENT))

    def test_request_document_values(self):
        # Dates go as read, the CUIT trimmed, and markup in either is escaped.
        cases = [
            (b" 20150701 ,20150731 ,  30712345678  \r\n",
             query_document(b" 20150701 ", b"20150731 ", b"30712345678")),
            (b"2015<a>&'x',\"2015\"0731,3071</cuitContribuyente><x>\r\n",
             query_document(b"2015&lt;a&gt;&amp;&apos;x&apos;", b"20150731",
                            b"3071&lt;/cuitContribuyente&gt;&lt;x&gt;")),
        ]
        for row, document in cases:
            with self.subTest(row=row):
                self.ws.write("zelqrotumcabe.csv", row)
                self.service.reply(body=rates_answer())
                self.assertOrderlyEnd(self.run_against_service("1,33123456789"), [])
                self.assertEqual(self.received[-1].parts[2].data, document)
                self.assertEqual(self.ws.read("pepe.xml"), document)

    def test_request_file_choice_and_dispatch(self):
        # name -> content; the start date sent and the service path it went to. Eleven
        # nines, compared as read, select the registry download.
        cases = [
            ({"zelqrotumcabe.csv": b"20150101,x,1\r\n", "zelqcabe.csv": b"20160101,x,1\r\n"},
             b"20150101", QUERY_PATH),
            ({"zelqcabe.csv": b"20160101,x,1\r\n"}, b"20160101", QUERY_PATH),
            ({"zelqcabe.csv": b"20160101,x, 99999999999\r\n"}, b"20160101", QUERY_PATH),
            ({"zelqcabe.csv": b"20160101,x,9999999999\r\n"}, b"20160101", QUERY_PATH),
            ({"zelqcabe.csv": b"20160101,x,99999999999\r\n"}, b"20160101", REGISTRY_PATH),
            ({"zelqcabe.csv": b"20160101,x,999999999990\r\n"}, b"20160101", REGISTRY_PATH),
        ]
        for request_files, start, path in cases:
            with self.subTest(request_files=request_files):
                for name in ["zelqrotumcabe.csv", "zelqcabe.csv"]:
                    if self.ws.path(name).exists():
                        self.ws.path(name).unlink()
                for name, content in request_files.items():
                    self.ws.write(name, content)
                self.service.reply(body=rates_answer())
                self.assertOrderlyEnd(self.run_against_service("1,33123456789"), [])
                request = self.received[-1]
                self.assertEqual(request.path, path)
                self.assertIn(b"<fechaDesde>" + start + b"</fechaDesde>", request.parts[2].data)

    def test_debug_boxes_show_even_when_silent(self):
        run = self.query("1,33123456789,pw,S", rates_answer(), env={"DEBUG": "Si"})
        self.assertOrderlyEnd(run, [
            box(PLAIN, b"MODO DEBUG"),
            box(PLAIN, b"CUIT: 30712345678\r\nDESDE: 20150701\r\nHASTA: 20150731"),
            box(PLAIN, MESSAGE),
        ])

    def test_unwritten_request_document(self):
        # Without its output folder the document is never written: it has no digest, its
        # rename fails, and the form carries an empty file part. The rates cannot be
        # written either, so the query is no success.
        temporary = b"missing" + SEP + b"DFEServicioConsulta_.xml"
        run = self.query("1,33123456789,pw,N,,missing", rates_answer())
        self.assertOrderlyEnd(run, [
            box(PLAIN, b"Error en el renombrado...\r\n%s\r\n%s\r\nError:     3"
                % (temporary, temporary)),
            box(PLAIN, MESSAGE),
            box(ERROR, b"ERROR AL GRABAR ARCHIVO\r\nmissing" + SEP + b"zelqrotk.csv"),
            FAILED,
        ])
        file_part = self.received[-1].parts[2]
        self.assertEqual((file_part.filename, file_part.data), ("DFEServicioConsulta_.xml", b""))
        self.assertEqual(self.ws.files(), {"zelqrotumcabe.csv": REQUEST_ROW})


if __name__ == "__main__":
    unittest.main()
