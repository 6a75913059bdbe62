#!/usr/bin/python3
"""Merging and page extraction against qpdf and pdftk, side by side in one run.

Usage: merge_bench.py TESSORAN CORPUS [--files N] [--extractions N] [--work DIR]

1. Merges the N largest corpus files (200 by default) that qpdf opens without a password and
   checks without errors into one file: "tessoran merge", "qpdf --empty --pages ... --" and
   "pdftk ... cat". Wall time, peak memory (maximum resident set of the child) and output size.
2. Extracts N single pages (1,000 by default) of many-objects.pdf (20,000 pages, made by
   ../shared/tools/gen_bench_pdfs.py into --work when missing; needs pikepdf) with each tool,
   one run per page: total wall time and the largest peak memory.
Run it on a release build; a tool that is not installed is left out of the table."""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "cli"))
from cli_checks import manifest_columns  # noqa: E402

GEN = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "tools", "gen_bench_pdfs.py")
LIMIT = 1800


def measure(args):
    """(seconds, peak resident MB of this child, exit status) of one run."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        try:
            os.execvp(args[0], args)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def eligible(corpus):
    files = []
    for cols in manifest_columns(corpus):
        if "encrypted" in cols[5]:
            continue
        path = os.path.join(corpus, cols[0])
        if subprocess.run(["qpdf", "--check", path], capture_output=True, timeout=120).returncode in (0, 3):
            files.append(path)
    return sorted(files, key=os.path.getsize, reverse=True)


def tools(tessoran):
    found = {"tessoran": lambda ins, out: [tessoran, "merge", *ins, "-o", out]}
    if shutil.which("qpdf"):
        found["qpdf"] = lambda ins, out: ["qpdf", "--empty", "--pages", *ins, "--", out]
    if shutil.which("pdftk"):
        found["pdftk"] = lambda ins, out: ["pdftk", *ins, "cat", "output", out]
    return found


def extractors(tessoran):
    found = {"tessoran": lambda f, n, out: [tessoran, "pages", f, str(n), "-o", out]}
    if shutil.which("qpdf"):
        found["qpdf"] = lambda f, n, out: ["qpdf", "--empty", "--pages", f, str(n), "--", out]
    if shutil.which("pdftk"):
        found["pdftk"] = lambda f, n, out: ["pdftk", f, "cat", str(n), "output", out]
    return found


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tessoran")
    p.add_argument("corpus")
    p.add_argument("--files", type=int, default=200)
    p.add_argument("--extractions", type=int, default=1000)
    p.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tessoran-bench"))
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    inputs = eligible(a.corpus)[: a.files]
    total = sum(os.path.getsize(f) for f in inputs)
    print("merge: %d files, %.1f MB in" % (len(inputs), total / 1e6))
    print("%-9s %9s %9s %9s %s" % ("tool", "seconds", "peak MB", "out MB", "status"))
    for name, command in tools(a.tessoran).items():
        out = os.path.join(a.work, "merged-%s.pdf" % name)
        seconds, peak, status = measure(command(inputs, out))
        size = os.path.getsize(out) / 1e6 if os.path.exists(out) else 0
        print("%-9s %9.2f %9.1f %9.1f %s" % (name, seconds, peak, size, status))

    many = os.path.join(a.work, "many-objects.pdf")
    if not os.path.exists(many) and os.path.exists(GEN):
        subprocess.run(["/usr/bin/python3", GEN, a.work], capture_output=True, timeout=LIMIT)
    if not os.path.exists(many):
        print("extraction: many-objects.pdf could not be made (pikepdf missing?)")
        return 0
    print("extraction: %d single pages of many-objects.pdf" % a.extractions)
    print("%-9s %9s %9s %s" % ("tool", "seconds", "peak MB", "failures"))
    for name, command in extractors(a.tessoran).items():
        spent, peak, failures = 0.0, 0.0, 0
        out = os.path.join(a.work, "page-%s.pdf" % name)
        for i in range(a.extractions):
            page = 1 + (i * 7919) % 20000
            seconds, rss, status = measure(command(many, page, out))
            spent += seconds
            peak = max(peak, rss)
            failures += status != 0
        print("%-9s %9.2f %9.1f %d" % (name, spent, peak, failures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
