"""The run entry: usage text, settings, debug notice, test-mode warning, the clearing of an
earlier run's files and the choice and check of the request file. None of these runs
reaches the service."""

import os
import unittest

from support import (ERROR, PLAIN, SEP, TEST_MODE_BOX, VERSION, WARNING, box, crlf_lines,
                     needs_root, ProgramTest)

USAGE_TITLE = b"ZELQROTUM VERSION ZELQROTUM 2.1  COMPILACION 20230105-18:22:20"
USAGE_TEXT = crlf_lines(
    b"",
    b"SINTAXIS DE USO:",
    b"zelqrotum modo uso,cuit usuario arba,password arba,modo silencioso,"
    b"path archivos de entrada,[path archivos de salida]",
    b"Modo de uso: 0=prueba  1=producci\xf3n  DEFAULT=0",
    b"Modo silencioso: S=si  N=no  DEFAULT=S",
    b"Path archivos de entrada: DEFAULT=carpeta corriente",
    b"Path archivos de salida: DEFAULT=carpeta corriente",
    b"",
    b"",
    b"Ejemplo:",
    b"   zelqrotum 0,33123456789,264908,N,c:\\datos\\entrada,c:\\datos\\salida",
    b"",
    b"",
    b"Archivo zelqrotumcabe.csv:    fecha_desde (AAAAMMDD),fecha_hasta (AAAAMMDD),"
    b"cuit a consultar",
    b"   Ejemplo:  20150701,20150731,30712345678",
    b"             si cuit a consultar = \"99999999999\" se baja el padr\xf3n completo "
    b"en formato zip",
    b"",
    b"VERSION ZELQROTUM 2.1",
    b"COMPILACION 20230105-18:22:20",
)
USAGE_BOX = (PLAIN, USAGE_TITLE, USAGE_TEXT)
DEBUG_BOX = box(PLAIN, b"MODO DEBUG")
EARLIER_RUN = {
    "DFEServicioConsulta_.xml": b"old request\r\n",
    "zelqrotk.csv": b"old output\r\n",
    "zelqrotx.txt": b"old error\r\n",
    "rotumrespuesta.xml": b"old answer\r\n",
}


def missing_request_box(folder=b""):
    return box(WARNING, b"FALTA ARCHIVO CABECERA\r\n%szelqrotumcabe.csv O %szelqcabe.csv"
               % (folder, folder))


class UsageText(ProgramTest):
    def test_usage_is_shown_and_nothing_else_happens(self):
        cases = [None, "", "/?", "/h", "AYUDA", "ayuda", "h", "yuda", "?", "|", " /? ,1,N",
                 "/?,33123456789,x,N,in,out"]
        for settings in cases:
            with self.subTest(settings=settings):
                self.ws.write("zelqrotk.csv", b"old output\r\n")
                run = self.ws.run(settings)
                self.assertOrderlyEnd(run, [USAGE_BOX])
                self.assertEqual(self.ws.files(), {"zelqrotk.csv": b"old output\r\n"})

    def test_debug_notice_comes_first(self):
        run = self.ws.run(None, env={"DEBUG": "si"})
        self.assertOrderlyEnd(run, [DEBUG_BOX, USAGE_BOX])

    def test_no_run_of_the_help_text_is_no_usage_request(self):
        # "/x" and "help" read as test mode; the empty first setting too.
        for settings in ["/x", "help", ",33123456789"]:
            with self.subTest(settings=settings):
                run = self.ws.run(settings)
                self.assertOrderlyEnd(run, [TEST_MODE_BOX, missing_request_box()])


class RunSettings(ProgramTest):
    def test_run_mode_and_test_mode_warning(self):
        # The warning is shown whatever the silent flag says; production shows nothing.
        cases = [("abc,1,,S", True), ("0,1,,S", True), (",1", True), (" 0,1,,N", True),
                 ("1,1,,S", False), (" 1,1", False), ("0.5,1", False), ("-1,1", False),
                 ("2,1", False), ("1" + "0" * 400 + ",1", False),
                 ("0." + "0" * 400 + "1,1", False), ("0" * 400 + ",1", True)]
        for settings, test_mode in cases:
            with self.subTest(settings=settings):
                run = self.ws.run(settings)
                expected = [TEST_MODE_BOX] if test_mode else []
                self.assertOrderlyEnd(run, expected + [missing_request_box()])

    def test_debug_flag(self):
        for value, shown in [("si", True), ("Si", True), ("SI", True), ("SI ", False),
                             (" SI", False), ("S", False), (None, False)]:
            with self.subTest(DEBUG=value):
                run = self.ws.run("1", env={"DEBUG": value})
                expected = [DEBUG_BOX] if shown else []
                self.assertOrderlyEnd(run, expected + [missing_request_box()])

    def test_silent_flag(self):
        # Without the service user's CUIT the run ends with a box shown only when not silent.
        missing_user = box(WARNING, b"FALTA CUIT USUARIO ARBA")
        cases = [("1,", True), ("1,,x", True), ("1,,x,", True), ("1,,x,  ", True),
                 ("1,,x,S", True), ("1,,x,s", True), ("1,,x, S ", True), ("1,,x,Ss", True),
                 ("1,,x,N", False), ("1,,x,SI", False), ("1,,x,si", False),
                 ("1,,x,SS", False), ("1,   ,x,N", False)]
        for settings, silent in cases:
            with self.subTest(settings=settings):
                self.ws.write("zelqrotumcabe.csv", b"20150701,20150731,30712345678\r\n")
                run = self.ws.run(settings)
                self.assertOrderlyEnd(run, [] if silent else [missing_user])
                self.assertEqual(self.ws.read("zelqrotx.txt"), b"FALTA CUIT USUARIO ARBA\r\n")

    def test_folders(self):
        # The folder texts in the program's separator; the output folder as the tests see it.
        sep = SEP.decode()
        cases = [("in", "out", b"in" + SEP, "out/"), ("  in  ", " out ", b"in" + SEP, "out/"),
                 ("in" + sep, "out" + sep, b"in" + SEP, "out/"), ("", "", b"", ""),
                 ("   ", "   ", b"", ""), ("c", "o", b"c", "o")]
        for folder_in, folder_out, cpathin, cpathout in cases:
            with self.subTest(folder_in=folder_in, folder_out=folder_out):
                os.makedirs(self.ws.path("out"), exist_ok=True)
                run = self.ws.run("1,1,,S,%s,%s" % (folder_in, folder_out))
                self.assertOrderlyEnd(run, [missing_request_box(cpathin)])
                self.assertEqual(self.ws.read(cpathout + "zelqrotx.txt"),
                                 b"FALTA ARCHIVO CABECERA\r\n")
                os.remove(self.ws.path(cpathout + "zelqrotx.txt"))


class RequestFile(ProgramTest):
    def test_missing_request_file_is_reported_even_when_silent(self):
        run = self.ws.run("1,33123456789,,S")
        self.assertOrderlyEnd(run, [missing_request_box()])
        self.assertEqual(self.ws.files(), {"zelqrotx.txt": b"FALTA ARCHIVO CABECERA\r\n"})

    def test_earlier_run_is_cleared_but_not_the_rest(self):
        stays = {"DFEServicioDescargaPadron_.xml": b"registry request\r\n",
                 "pepe.xml": b"copy\r\n", "DFEServicioConsulta_0123.xml": b"sent\r\n"}
        for name, data in {**EARLIER_RUN, **stays}.items():
            self.ws.write(name, data)
        run = self.ws.run("1,33123456789")
        self.assertOrderlyEnd(run, [missing_request_box()])
        self.assertEqual(self.ws.files(),
                         {**stays, "zelqrotx.txt": b"FALTA ARCHIVO CABECERA\r\n"})

    def test_incomplete_request_file(self):
        incomplete = box(WARNING, b"ARCHIVO CABECERA INCOMPLETO\r\nzelqcabe.csv")
        for content in [b"", b"20150701,20150731,30712345678", b"20150701,20150731\r\n",
                        b"\r\n20150701,20150731,30712345678\r\n"]:
            with self.subTest(content=content):
                self.ws.write("zelqcabe.csv", content)
                run = self.ws.run("1,33123456789,,S")
                self.assertOrderlyEnd(run, [incomplete])
                self.assertEqual(self.ws.files(), {
                    "zelqcabe.csv": content,
                    "zelqrotx.txt": b"ARCHIVO CABECERA INCOMPLETO\r\n",
                })


class UndeletableEarlierFiles(ProgramTest):
    """An ordinary user cannot delete files in a folder it may not write."""

    @needs_root
    def test_first_undeletable_file_ends_the_run(self):
        output, errors = b"out" + SEP + b"zelqrotk.csv", b"out" + SEP + b"zelqrotx.txt"
        cases = [
            # The output file stays, and its line goes to the earlier error file.
            ({"zelqrotk.csv": b"old output\r\n", "zelqrotx.txt": b"old error\r\n",
              "rotumrespuesta.xml": b"old answer\r\n"},
             output,
             {"zelqrotk.csv": b"old output\r\n",
              "zelqrotx.txt": b"old error\r\nERROR AL BORRAR " + output + b"\r\n",
              "rotumrespuesta.xml": b"old answer\r\n"}),
            # The error file itself takes the line about it.
            ({"zelqrotx.txt": b"old error\r\n", "rotumrespuesta.xml": b"old answer\r\n"},
             errors,
             {"zelqrotx.txt": b"old error\r\nERROR AL BORRAR " + errors + b"\r\n",
              "rotumrespuesta.xml": b"old answer\r\n"}),
        ]
        for before, undeletable, after in cases:
            for silent in ["S", "N"]:
                with self.subTest(undeletable=undeletable, silent=silent):
                    self.ws.write("zelqrotumcabe.csv", b"20150701,20150731,30712345678\r\n")
                    out = self.ws.path("out")
                    out.mkdir(exist_ok=True)
                    os.chmod(out, 0o777)
                    for name in os.listdir(out):
                        os.remove(out / name)
                    for name, data in before.items():
                        self.ws.write("out/" + name, data, mode=0o666)
                    os.chmod(out, 0o755)
                    run = self.ws.run("1,33123456789,,%s,,out" % silent, unprivileged=True)
                    expected = [] if silent == "S" else [
                        box(WARNING, b"ERROR AL BORRAR ARCHIVO\r\n" + undeletable)]
                    self.assertOrderlyEnd(run, expected)
                    self.assertEqual({n: d for n, d in self.ws.files().items()
                                      if n.startswith("out/")},
                                     {"out/" + n: d for n, d in after.items()})


if __name__ == "__main__":
    unittest.main()
