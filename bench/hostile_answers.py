#!/usr/bin/env python3
"""Benchmark of hostile answers: the peak memory of a run whatever the service sends.

A local HTTPS stand-in of the service serves each answer below to a run of the program; the
whole process's peak resident set size (from /usr/bin/time -v) and wall time are measured,
median of several runs each, against the target of a peak RSS of at most 32 MiB:

  rate query, 2 GiB answer         cut off after 1 MiB: a failed connection
  rate query, 1 MiB tiny elements  kept whole and read; the reader's tree is bounded
  registry, 1 GiB no archive       all of it goes to the answer file, 1 MiB is kept
  registry, 16 MiB tiny elements   the first MiB is kept and read

    bench/hostile_answers.py [--binary build/zelqrotum] [--runs 3]
"""

import argparse
import os
import pathlib
import shutil
import statistics

from registry_download import MIB, ROOT, RSS_TARGET_MIB, StandIn, scratch_with_keys, timed

QUERY_ROW = b"20150701,20150731,30712345678\r\n"
REGISTRY_ROW = b"20150701,20150731,99999999999\r\n"
TOO_LONG = b"ERROR DE CONEXION: RESPUESTA DE ARBA EXCEDE EL LIMITE DE 1048576 BYTES\r\n"
UNDEFINED = b"ERROR INDEFINIDO, REVISE EL XML...,,\r\n"
NOT_ZIP = b"ERROR EN LA DESCARGA: RESPUESTA DE ARBA NO ES UN ARCHIVO ZIP\r\n"


def sparse(path, size):
    """A file of `size` zero bytes that takes no room on the disk."""
    with open(path, "wb") as out:
        out.truncate(size)


def tiny_elements(path, size):
    """An XML document of `size` bytes that is nothing but the smallest nodes."""
    with open(path, "wb") as out:
        out.write(b"<r>")
        block = b"<a/>x" * (MIB // 5)
        for _ in range(size // len(block)):
            out.write(block)
        out.truncate(size)


# name, request row, answer maker, answer size, the error-file line the run must leave
CASES = [
    ("rate query, 2 GiB answer", QUERY_ROW, sparse, 2048 * MIB, TOO_LONG),
    ("rate query, 1 MiB tiny elements", QUERY_ROW, tiny_elements, MIB, UNDEFINED),
    ("registry, 1 GiB no archive", REGISTRY_ROW, sparse, 1024 * MIB, NOT_ZIP),
    ("registry, 16 MiB tiny elements", REGISTRY_ROW, tiny_elements, 16 * MIB, NOT_ZIP),
]


def program_run(binary, keys, port, folder, row, line):
    folder.mkdir()
    (folder / "zelqrotumcabe.csv").write_bytes(row)
    env = dict(os.environ, ZELQROTUM_BOXES="none", ZELQROTUM_CA_FILE=keys.ca,
               ZELQROTUM_HOST_PRODUCCION="localhost:%d" % port)
    figures = timed([str(binary), "1,33123456789,583917,S"], folder, env)
    left = (folder / "zelqrotx.txt").read_bytes()
    if left != line:
        raise SystemExit("the run left %r, not %r" % (left, line))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=str(ROOT / "build" / "zelqrotum"))
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    binary = pathlib.Path(options.binary).resolve()

    with scratch_with_keys() as (scratch, keys):
        print("%-32s %10s %14s" % ("answer", "wall s", "peak RSS MiB"))
        worst = 0
        for name, row, make, size, line in CASES:
            answer = scratch / "answer"
            make(answer, size)
            service = StandIn(keys, answer)
            try:
                figures = []
                for i in range(options.runs):
                    folder = scratch / ("run-%d" % i)
                    figures.append(program_run(binary, keys, service.port, folder, row, line))
                    shutil.rmtree(folder)
            finally:
                service.close()
                answer.unlink()
            wall = statistics.median(w for w, _ in figures)
            rss = statistics.median(r for _, r in figures)
            worst = max(worst, rss)
            print("%-32s %10.3f %14.1f" % (name, wall, rss))
        print("\nMedian of %d runs each. Highest peak RSS %.1f MiB (target <= %d) %s" % (
            options.runs, worst, RSS_TARGET_MIB, "met" if worst <= RSS_TARGET_MIB else "MISSED"))


if __name__ == "__main__":
    main()
