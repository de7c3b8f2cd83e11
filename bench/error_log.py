#!/usr/bin/env python3
"""Benchmark of the error log's rewrite: memory and time of a fatal report against earlier
logs of growing size.

Each run faults the same way (a request file larger than the address space that prlimit
allows, as the end-to-end tests do) in a folder whose ErrorLog.htm already holds one entry
and then the given number of MiB; the whole process's peak resident set size (from
/usr/bin/time) and wall time are the medians of the runs. Target: the peak with the
largest log at most 1 MiB above the peak with no log, since the log is copied in blocks.

    bench/error_log.py [--binary build/zelqrotum] [--sizes 0,64,1024] [--runs 3]
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
MIB = 1 << 20
ADDRESS_SPACE = 64 * MIB
RSS_GROWTH_TARGET_MIB = 1
EARLIER_ENTRY = b'<HR>\r\n<p class="updated">an earlier fault<br>\r\n</p>'


def fatal_run(binary, folder):
    """Wall seconds and peak RSS in MiB of one run that ends in the fatal report."""
    report = folder / "time.txt"
    command = ["/usr/bin/time", "-f", "%M", "-o", str(report), "prlimit",
               "--as=%d" % ADDRESS_SPACE, str(binary), "1,20123456786,secreto,S"]
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                   "ZELQROTUM_BOXES": "record:" + str(folder / "boxes.txt")}
    start = time.perf_counter()
    done = subprocess.run(command, cwd=folder, env=environment, capture_output=True)
    wall = time.perf_counter() - start
    if done.returncode != 1:
        sys.exit("the run did not end in the fatal report: %r" % done.stderr)
    return wall, int(report.read_text().split()[-1]) / 1024


def measure(binary, size_mib, runs):
    """Medians over the runs, each against a fresh earlier log of `size_mib` MiB."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix="zelqrotum-bench-"))
    try:
        with open(folder / "zelqrotumcabe.csv", "wb") as request:
            request.truncate(2 * ADDRESS_SPACE)
        results = []
        for _ in range(runs):
            log = folder / "ErrorLog.htm"
            log.unlink(missing_ok=True)
            if size_mib:
                with open(log, "wb") as out:
                    out.write(EARLIER_ENTRY)
                    for _ in range(size_mib):
                        out.write(os.urandom(MIB))
            results.append(fatal_run(binary, folder))
        return (statistics.median(r[0] for r in results),
                statistics.median(r[1] for r in results))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default=str(ROOT / "build" / "zelqrotum"))
    parser.add_argument("--sizes", default="0,64,1024", help="earlier logs' sizes in MiB")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    print("log MiB   wall s   peak RSS MiB")
    peaks = []
    for size in [int(s) for s in args.sizes.split(",")]:
        wall, peak = measure(pathlib.Path(args.binary).resolve(), size, args.runs)
        peaks.append(peak)
        print("%7d %8.3f %14.1f" % (size, wall, peak))
    growth = peaks[-1] - peaks[0]
    print("peak growth %.1f MiB (target at most %d MiB): %s"
          % (growth, RSS_GROWTH_TARGET_MIB, "met" if growth <= RSS_GROWTH_TARGET_MIB else "MISSED"))
    return 0 if growth <= RSS_GROWTH_TARGET_MIB else 1


if __name__ == "__main__":
    sys.exit(main())
