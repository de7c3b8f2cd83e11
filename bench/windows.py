#!/usr/bin/env python3
"""Benchmark of the Windows program under Wine beside the Linux program and curl.

Against the local HTTPS stand-in, whole process, median of five runs of each: the start alone
(the usage text with the boxes off, which asks nothing), a rate query, and the registry
download of an archive of each size. Wine's own start-up is reported apart: the start row of
the .exe is what Wine adds to every run, and each of the .exe's later rows is also given less
that start row. Wine runs in a prefix of its own with its server kept running, as the tests
run it (or in the prefix that WINEPREFIX names, whose server the caller keeps running).

    bench/windows.py [--exe build-windows/zelqrotum.exe] [--binary build/zelqrotum]
                     [--sizes 64] [--runs 5]
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

from registry_download import (REGISTRY, ROOT, Exchange, StandIn, curl_run, make_archive, pki,
                               timed, zelqrotum_run)

QUERY = Exchange(
    b"20150701,20150731,30712345678\r\n", "DFEServicioConsulta_.xml",
    b'<?xml version = "1.0" encoding = "ISO-8859-1"?>\r\n<CONSULTA-ALICUOTA>\r\n'
    b"     <fechaDesde>20150701</fechaDesde>\r\n</CONSULTA-ALICUOTA>\r\n",
    "/DomicilioElectronico/SeguridadCliente/dfeServicioConsulta.do", "zelqrotk.csv")
RATES = (b'<?xml version="1.0" encoding="ISO-8859-1"?>\r\n<CONSULTA-ALICUOTA-RESPONSE>'
         b"<numeroComprobante>4187233</numeroComprobante><fechaDesde>20150701</fechaDesde>"
         b"<fechaHasta>20150731</fechaHasta><cuitContribuyente>30712345678</cuitContribuyente>"
         b"<alicuotaPercepcion>3,00</alicuotaPercepcion><alicuotaRetencion>1,50"
         b"</alicuotaRetencion><grupoPercepcion>2</grupoPercepcion><grupoRetencion>3"
         b"</grupoRetencion></CONSULTA-ALICUOTA-RESPONSE>\r\n")


def windows_path(path):
    """A path on Wine's drive Z:, which is the root folder."""
    return "Z:" + str(path).replace("/", "\\")


def in_wine_prefix():
    """Runs this benchmark again in a Wine prefix of its own whose server runs throughout,
    made as the tests make theirs; gives its exit status."""
    script = 'source scripts/wine-env.sh && wine_prefix WINEPREFIX && export WINEPREFIX && "$@"'
    command = [sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]]
    return subprocess.run(["bash", "-c", script, "bash", *command],
                          cwd=ROOT).returncode


def start_run(command, folder):
    """The program's start and end alone: the usage text, boxes off, nothing asked."""
    env = dict(os.environ, ZELQROTUM_BOXES="none")
    return timed([*command, "/?"], folder, env)


def measure(programs, runs, scratch, measure_one):
    """Median wall time and peak RSS of each program, the runs of the programs interleaved."""
    figures = {name: [] for name in programs}
    for i in range(runs):
        for name, program in programs.items():
            folder = scratch / ("run-%d" % i)
            folder.mkdir()
            figures[name].append(measure_one(name, program, folder))
            shutil.rmtree(folder)
    return {name: (statistics.median(w for w, _ in runs),
                   statistics.median(r for _, r in runs))
            for name, runs in figures.items()}


def report(rows):
    starts = dict(rows)["start"]
    wine_start = starts["zelqrotum.exe"][0] - starts["zelqrotum"][0]
    print("%-18s %-14s %8s %13s %14s" % ("what", "program", "wall s", "peak RSS MiB",
                                         "less Wine's s"))
    for label, medians in rows:
        for name, (wall, rss) in medians.items():
            less = "%14.3f" % (wall - wine_start) if name == "zelqrotum.exe" else ""
            print(("%-18s %-14s %8.3f %13.1f %s" % (label, name, wall, rss, less)).rstrip())
    print("\nWine's start-up: %.3f s (the .exe's start less the Linux program's)" % wine_start)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default=str(ROOT / "build-windows" / "zelqrotum.exe"))
    parser.add_argument("--binary", default=str(ROOT / "build" / "zelqrotum"))
    parser.add_argument("--sizes", default="64", help="archive sizes in MiB")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if "WINEPREFIX" not in os.environ:
        sys.exit(in_wine_prefix())
    programs = {"zelqrotum": [str(pathlib.Path(options.binary).resolve())],
                "zelqrotum.exe": ["wine", str(pathlib.Path(options.exe).resolve())]}

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="zelqrotum-bench-"))
    try:
        (scratch / "pki").mkdir()
        keys = pki.make_pki(str(scratch / "pki"))
        ca_files = {"zelqrotum": keys.ca, "zelqrotum.exe": windows_path(keys.ca)}
        rates = scratch / "rates.xml"
        rates.write_bytes(RATES)
        rows = [("start", measure(programs, options.runs, scratch,
                                  lambda name, command, folder: start_run(command, folder)))]
        exchanges = [("rate query", QUERY, rates)] + [
            ("registry %d MiB" % size, REGISTRY, scratch / ("archive-%d.zip" % size))
            for size in [int(s) for s in options.sizes.split(",")]]
        for label, exchange, body in exchanges:
            if not body.exists():
                make_archive(body, int(label.split()[1]))
            service = StandIn(keys, body)
            try:
                def one(name, command, folder, exchange=exchange, port=service.port):
                    if name == "curl":
                        return curl_run(keys, port, folder, exchange)
                    return zelqrotum_run(command, ca_files[name], port, folder, exchange)
                rows.append((label, measure({**programs, "curl": None}, options.runs,
                                            scratch, one)))
            finally:
                service.close()
                if exchange is REGISTRY:
                    body.unlink()
        print("Median of %d runs each.\n" % options.runs)
        report(rows)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
