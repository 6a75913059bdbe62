#!/usr/bin/python3
"""Rendering and text extraction of a 100-page form against pdftoppm and pdftotext, side by side.

Usage: render_bench.py TESSORAN [--work DIR] [--dpi N] [--runs N]

form4096.pdf (4,096 text fields on 100 pages, made by ../shared/tools/gen_bench_pdfs.py into
--work when missing; needs pikepdf) is drawn page by page into PNG files at --dpi (100 by
default) with "tessoran render" and "pdftoppm -cropbox -png", and its text is extracted with
"tessoran text" and "pdftotext". Each run is repeated --runs times (3 by default); the table
gives the best wall time, the peak memory (maximum resident set of the child) and the bytes
written. Run it on a release build."""
import argparse
import glob
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

GEN = os.path.join(os.path.dirname(__file__), "..", "..", "shared", "tools", "gen_bench_pdfs.py")
LIMIT = 600


def measure(args, stdout_path=None):
    """(seconds, peak resident MB of this child, exit status) of one run."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        out = os.open(stdout_path or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(out, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        try:
            os.execvp(args[0], args)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def written(pattern):
    return sum(os.path.getsize(p) for p in glob.glob(pattern))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tessoran")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tessoran-bench"))
    parser.add_argument("--dpi", default="100")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    form = os.path.join(args.work, "form4096.pdf")
    if not os.path.exists(form):
        os.makedirs(args.work, exist_ok=True)
        subprocess.run(["/usr/bin/python3", GEN, args.work], check=True, timeout=3600)
    out = tempfile.mkdtemp(prefix="tessoran-render-bench-")
    try:
        jobs = [
            ("render", "tessoran render", [args.tessoran, "render", form, "-r", args.dpi, "-o",
                                           os.path.join(out, "t-%d.png")], None, os.path.join(out, "t-*.png")),
            ("render", "pdftoppm -cropbox -png", ["pdftoppm", "-cropbox", "-png", "-r", args.dpi, form,
                                                  os.path.join(out, "p")], None, os.path.join(out, "p-*.png")),
            ("text", "tessoran text", [args.tessoran, "text", form], os.path.join(out, "t.txt"),
             os.path.join(out, "t.txt")),
            ("text", "pdftotext", ["pdftotext", form, os.path.join(out, "p.txt")], None, os.path.join(out, "p.txt")),
        ]
        print("%-8s %-24s %10s %10s %12s" % ("task", "tool", "seconds", "peak MB", "bytes out"))
        for task, label, command, stdout_path, outputs in jobs:
            if not shutil.which(command[0]):
                continue
            best, peak, status = None, 0, 0
            for _ in range(args.runs):
                for p in glob.glob(outputs):
                    os.remove(p)
                seconds, mb, status = measure(command, stdout_path)
                best = seconds if best is None else min(best, seconds)
                peak = max(peak, mb)
            note = "" if status == 0 else "  (exit status %s)" % status
            print("%-8s %-24s %10.2f %10.1f %12d%s" % (task, label, best, peak, written(outputs), note))
    finally:
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
