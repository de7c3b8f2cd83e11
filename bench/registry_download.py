#!/usr/bin/env python3
"""Benchmark of the registry download: the program against curl posting the same form.

A local HTTPS stand-in of the service serves a ZIP archive of each size; for each size
the whole process's wall time and peak resident set size (from /usr/bin/time -v) of a
zelqrotum registry download and of curl writing the body to a file (-o) are measured,
side by side, and the median of five runs of each is printed with the targets: peak RSS
at most 32 MiB, wall time at most 1.3 times curl's.

    bench/registry_download.py [--binary build/zelqrotum] [--sizes 64,512] [--runs 5]
"""

import argparse
import contextlib
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import pki  # noqa: E402

REGISTRY_PATH = "/DomicilioElectronico/SeguridadCliente/dfeServicioDescargaPadron.do"
MIB = 1 << 20
RSS_TARGET_MIB = 32
WALL_TARGET_RATIO = 1.3


@contextlib.contextmanager
def scratch_with_keys():
    """A temporary folder, removed afterwards, with a throwaway PKI: (folder, keys)."""
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="zelqrotum-bench-"))
    try:
        (scratch / "pki").mkdir()
        yield scratch, pki.make_pki(str(scratch / "pki"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def make_archive(path, size_mib):
    """A stored ZIP archive of one member of random bytes, written in pieces."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        with archive.open("padron.txt", "w", force_zip64=True) as member:
            for _ in range(size_mib):
                member.write(os.urandom(MIB))


def timed(command, cwd, env=None):
    """Wall time in seconds and peak RSS in MiB of one run of the command. The peak RSS is
    /usr/bin/time's; the wall time is taken around it to the microsecond, since time's own
    figure has hundredths of a second only (its fork and exec cost both programs alike)."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, check=False)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (command[0], done.stderr))
    rss_kib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    return seconds, rss_kib / 1024


class StandIn:
    """The stand-in service as its own process, serving one file to every request."""

    def __init__(self, keys, body):
        self.process = subprocess.Popen(
            [sys.executable, str(ROOT / "tests" / "e2e" / "standin.py"), "--cert",
             keys.server, "--key", keys.key, "--body", str(body),
             "--framing", "length"],
            stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().split()
        if first[:1] != ["PORT"]:
            self.process.kill()
            raise SystemExit("the stand-in did not start")
        self.port = int(first[1])

    def close(self):
        self.process.terminate()
        self.process.wait()


class Exchange:
    """What one service is asked: the request row, the document that curl posts in the
    program's stead, the service's path and the file that a success leaves."""

    def __init__(self, row, document_name, document, path, result):
        self.row, self.document_name, self.document = row, document_name, document
        self.path, self.result = path, result


REGISTRY = Exchange(
    b"20150701,20150731,99999999999\r\n", "DFEServicioDescargaPadron_.xml",
    b'<?xml version = "1.0" encoding = "ISO-8859-1"?>\r\n<DESCARGA-PADRON>\r\n     '
    b"<fechaDesde>20150701</fechaDesde>\r\n     <fechaHasta>20150731</fechaHasta>\r\n"
    b"</DESCARGA-PADRON>\r\n",
    REGISTRY_PATH, "PadronRGS072015.zip")


def zelqrotum_run(command, ca_file, port, folder, exchange=REGISTRY):
    """One run of the program that `command` starts, with the CA file as it names it."""
    run = folder / "zelqrotum"
    run.mkdir()
    (run / "zelqrotumcabe.csv").write_bytes(exchange.row)
    env = dict(os.environ, ZELQROTUM_BOXES="none", ZELQROTUM_CA_FILE=ca_file,
               ZELQROTUM_HOST_PRODUCCION="localhost:%d" % port)
    result = timed([*command, "1,33123456789,583917,S"], run, env)
    if not (run / exchange.result).exists():
        raise SystemExit("%s left no %s: %s" % (command[-1], exchange.result,
                                                sorted(os.listdir(run))))
    return result


def curl_run(keys, port, folder, exchange=REGISTRY):
    run = folder / "curl"
    run.mkdir()
    (run / exchange.document_name).write_bytes(exchange.document)
    return timed(["curl", "--silent", "--show-error", "--fail-with-body", "--http1.1",
                  "--cacert", keys.ca, "-F", "user=33123456789",
                  "-F", "password=583917", "-F", "file=@%s;type=text/xml" % exchange.document_name,
                  "-o", exchange.result,
                  "https://localhost:%d%s" % (port, exchange.path)], run)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(ROOT / "build" / "zelqrotum"))
    parser.add_argument("--sizes", default="64,512", help="archive sizes in MiB")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    binary = pathlib.Path(options.binary).resolve()

    with scratch_with_keys() as (scratch, keys):
        print("%-8s %-10s %12s %12s" % ("archive", "program", "wall s", "peak RSS MiB"))
        verdicts = []
        for size in [int(s) for s in options.sizes.split(",")]:
            archive = scratch / ("archive-%d.zip" % size)
            make_archive(archive, size)
            service = StandIn(keys, archive)
            try:
                figures = {"zelqrotum": [], "curl": []}
                for i in range(options.runs):
                    for name in figures:
                        folder = scratch / ("run-%d-%d-%s" % (size, i, name))
                        folder.mkdir()
                        if name == "zelqrotum":
                            figures[name].append(
                                zelqrotum_run([str(binary)], keys.ca, service.port, folder))
                        else:
                            figures[name].append(curl_run(keys, service.port, folder))
                        shutil.rmtree(folder)
            finally:
                service.close()
                archive.unlink()
            medians = {name: (statistics.median(w for w, _ in runs),
                              statistics.median(r for _, r in runs))
                       for name, runs in figures.items()}
            for name, (wall, rss) in medians.items():
                print("%-8s %-10s %12.3f %12.1f" % ("%d MiB" % size, name, wall, rss))
            wall, rss = medians["zelqrotum"]
            ratio = wall / medians["curl"][0]
            verdicts.append("%d MiB: peak RSS %.1f MiB (target <= %d) %s; wall time %.2fx curl's "
                            "(target <= %.1fx) %s" % (
                                size, rss, RSS_TARGET_MIB,
                                "met" if rss <= RSS_TARGET_MIB else "MISSED", ratio,
                                WALL_TARGET_RATIO,
                                "met" if ratio <= WALL_TARGET_RATIO else "MISSED"))
        print("\nMedian of %d runs each." % options.runs)
        for verdict in verdicts:
            print(verdict)


if __name__ == "__main__":
    main()
