#!/usr/bin/python3
"""Direct-access page count of a generated 2 GiB file: tessoran against qpdf --show-npages.

Usage: compare_da.py BENCH_DA_PAGES [PDF]   (PDF defaults to bench-data/huge-2g.pdf, written here
when missing: 2,048 pages, each drawing its own uncompressed 1 MiB image)

Runs each command once under /usr/bin/time -v and prints wall time and peak memory (maximum
resident set size). Build without sanitizers and with optimisation for figures.
"""
import os
import re
import subprocess
import sys

LIMIT = 600  # seconds per run
PAGES = 2048
IMAGE = 1 << 20


def generate(path):
    """Pages with their images, then the page tree, catalog and a classic table."""
    offsets = {}
    with open(path + ".part", "wb") as f:
        def obj(num, body):
            offsets[num] = f.tell()
            f.write(b"%d 0 obj\n" % num + body + b"\nendobj\n")
        f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        pixels = bytes(range(256)) * (IMAGE // 256)
        content = b"q 612 0 0 792 0 0 cm /Im0 Do Q"
        first = 3
        for i in range(PAGES):
            page, contents, image = first + 3 * i, first + 3 * i + 1, first + 3 * i + 2
            obj(image, b"<< /Type /XObject /Subtype /Image /Width 1024 /Height 1024 /ColorSpace /DeviceGray "
                       b"/BitsPerComponent 8 /Length %d >>\nstream\n" % IMAGE + pixels + b"\nendstream")
            obj(contents, b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
            obj(page, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      b"/Resources << /XObject << /Im0 %d 0 R >> >> >>" % (contents, image))
        kids = b" ".join(b"%d 0 R" % (first + 3 * i) for i in range(PAGES))
        obj(2, b"<< /Type /Pages /Count %d /Kids [%s] >>" % (PAGES, kids))
        obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
        size = first + 3 * PAGES
        xref = f.tell()
        f.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
        for n in range(1, size):
            f.write(b"%010d 00000 n \n" % offsets[n])
        f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))
    os.replace(path + ".part", path)


def measured(args):
    """(wall seconds, peak MB, output) from /usr/bin/time -v; None when the run fails."""
    r = subprocess.run(["/usr/bin/time", "-v", "timeout", str(LIMIT)] + args, capture_output=True, text=True)
    if r.returncode != 0:
        print("  failed (%d): %s" % (r.returncode, " ".join(args)), file=sys.stderr)
        return None
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", r.stderr)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    return seconds, int(peak.group(1)) / 1024, r.stdout.strip()


def main():
    tool = sys.argv[1]
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench-data")
    pdf = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "huge-2g.pdf")
    if not os.path.exists(pdf):
        os.makedirs(os.path.dirname(pdf), exist_ok=True)
        print("writing %s ..." % pdf)
        generate(pdf)
    print("%s: %.2f GiB" % (os.path.basename(pdf), os.path.getsize(pdf) / (1 << 30)))
    for name, args in {"tessoran direct access": [tool, pdf], "qpdf --show-npages": ["qpdf", "--show-npages", pdf]}.items():
        result = measured(args)
        if result:
            print("  %-24s %8.3f s %8.1f MB   %s" % (name, *result))


if __name__ == "__main__":
    main()
