#!/usr/bin/python3
"""Wall time of listing every field of a form: tessoran against pdftk and pypdf.

Usage: compare_fields.py TESSORAN [PDF]   (PDF defaults to bench-data/form4096.pdf)

Runs each command five times (output discarded) and prints the median and the fastest run,
then the ratio of pypdf's and pdftk's medians to tessoran's. Every run has a time limit.
"""
import os
import statistics
import subprocess
import sys
import time

RUNS = 5
LIMIT = 300  # seconds per run


def timed(args):
    # The limit comes from timeout(1): subprocess's own timeout polls with sleeps of up to
    # 50 ms, which would be counted as run time.
    start = time.perf_counter()
    subprocess.run(["timeout", str(LIMIT)] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    tool = sys.argv[1]
    pdf = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "bench-data", "form4096.pdf")
    commands = {
        "tessoran fields --json": [tool, "fields", "--json", pdf],
        "pdftk dump_data_fields": ["pdftk", pdf, "dump_data_fields"],
        "pypdf get_fields()": ["/usr/bin/python3", "-c", "import sys, pypdf; pypdf.PdfReader(sys.argv[1]).get_fields()", pdf],
    }
    medians = {}
    for name, args in commands.items():
        times = [timed(args) for _ in range(RUNS)]
        medians[name] = statistics.median(times)
        print("%-24s median %.3f s, fastest %.3f s" % (name, medians[name], min(times)))
    ours = medians["tessoran fields --json"]
    print("pypdf / tessoran: %.1fx, pdftk / tessoran: %.1fx" % (medians["pypdf get_fields()"] / ours,
                                                              medians["pdftk dump_data_fields"] / ours))


if __name__ == "__main__":
    main()
