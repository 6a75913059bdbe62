#!/usr/bin/python3
"""Open, set the field field0001, save: tessoran fill (full and incremental) against cp, pdftk fill_form and pikepdf.

Usage: compare_fill.py TESSORAN [PDF ...]   (PDFs default to bench-data/many-objects.pdf and
bench-data/big-images.pdf, made by /usr/bin/python3 ../shared/tools/gen_bench_pdfs.py bench-data/)

Runs each command once under /usr/bin/time -v and prints its wall time and peak memory (maximum
resident set size), then the ratios against tessoran. Every run has a time limit. Build
tessoran without sanitizers and with optimisation (CMAKE_BUILD_TYPE=Release) for figures.
"""
import os
import re
import subprocess
import sys
import tempfile

LIMIT = 600  # seconds per run
FIELD = "field0001"
VALUE = "Filled by the benchmark"

PIKEPDF_FILL = """
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
for f in pdf.Root.AcroForm.Fields:
    if str(f.get("/T", "")) == sys.argv[3]:
        f.V = pikepdf.String(sys.argv[4])
pdf.save(sys.argv[2])
"""


def fdf(path):
    # A minimal FDF naming the field and its value.
    with open(path, "wb") as f:
        f.write(b"%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [ << /T (" + FIELD.encode() + b") /V (" + VALUE.encode() +
                b") >> ] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n")


def measured(args):
    """(wall seconds, peak MB) from /usr/bin/time -v; None when the run fails."""
    r = subprocess.run(["/usr/bin/time", "-v", "timeout", str(LIMIT)] + args, capture_output=True, text=True)
    if r.returncode != 0:
        print("  failed (%d): %s" % (r.returncode, " ".join(args)), file=sys.stderr)
        return None
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", r.stderr)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    hours = int(wall.group(1) or 0)
    seconds = hours * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    return seconds, int(peak.group(1)) / 1024


def main():
    tool = sys.argv[1]
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench-data")
    pdfs = sys.argv[2:] or [os.path.join(here, "many-objects.pdf"), os.path.join(here, "big-images.pdf")]
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data.fdf")
        fdf(data)
        out = os.path.join(tmp, "out.pdf")
        for pdf in pdfs:
            print(os.path.basename(pdf))
            commands = {
                "tessoran fill": [tool, "fill", pdf, "-o", out, FIELD + "=" + VALUE],
                "tessoran fill --incremental": [tool, "fill", "--incremental", pdf, "-o", out, FIELD + "=" + VALUE],
                "cp": ["cp", pdf, out],
                "pdftk fill_form": ["pdftk", pdf, "fill_form", data, "output", out],
                "pikepdf": ["/usr/bin/python3", "-c", PIKEPDF_FILL, pdf, out, FIELD, VALUE],
            }
            results = {}
            for name, args in commands.items():
                results[name] = measured(args)
                if results[name]:
                    print("  %-28s %8.3f s %8.1f MB" % (name, *results[name]))
            ours = results["tessoran fill"]
            if ours:
                for name in ("tessoran fill --incremental", "cp", "pdftk fill_form", "pikepdf"):
                    if results[name]:
                        print("  %s / tessoran: time %.2fx, memory %.2fx" % (name, results[name][0] / ours[0],
                                                                          results[name][1] / ours[1]))


if __name__ == "__main__":
    main()
