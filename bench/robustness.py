#!/usr/bin/python3
"""Wall time and peak memory of the tessoran tool on hostile inputs made at run time.

Usage: robustness.py TESSORAN [--quick] [--keep DIR]

Cases (each file is generated into a temporary folder, never committed):
  headers-1e6, headers-1e7  10^6 / 10^7 object headers "1 0 obj" and a catalog at the end
                            (no cross-reference data: the repair scan reads every header)
  obj-text-128M .. -1G      a header, then "obj" text without a single object header, then a
                            catalog: the scan must be linear in the file size
  objstm-bomb               a 1.5 MB file whose object stream inflates past the 1 GiB decode
                            ceiling (the information dictionary is its member)
  xrefstm-bomb              the same bomb as the file's cross-reference stream
  too-large                 a sparse 2.2 GB file (past 2 GiB) with a PDF header: refused as
                            too large before it is read
For every case, "info", "fields --json" and "save" run in turn; the table shows each run's
exit status, wall time and peak resident memory (from wait4). The bombs must stay under
1.5 GB and the scans must keep a steady rate (MB/s) from 128 MB to 1 GB. --quick leaves out
the 512 MB and 1 GB files and 10^7 headers.
"""
import os
import shutil
import sys
import tempfile
import time
import zlib

BOMB_BYTES = 1536 << 20  # inflated size of the bombs: past the 1 GiB ceiling
PEAK_LIMIT_KB = 1536 * 1024
CATALOG = (b"\n90 0 obj\n<< /Type /Catalog /Pages 91 0 R >>\nendobj\n"
           b"91 0 obj\n<< /Type /Pages /Kids [92 0 R] /Count 1 >>\nendobj\n"
           b"92 0 obj\n<< /Type /Page /Parent 91 0 R /MediaBox [0 0 612 792] >>\nendobj\n")


def write_repeated(path, head, unit, total, tail):
    with open(path, "wb") as f:
        f.write(head)
        block = unit * max(1, (1 << 20) // len(unit))
        left = total
        while left > 0:
            chunk = block[:left]
            f.write(chunk)
            left -= len(chunk)
        f.write(tail)


def bomb_data():
    """Flate data of BOMB_BYTES spaces, compressed in pieces (never held inflated)."""
    z = zlib.compressobj(9)
    piece = b" " * (1 << 24)
    out = []
    for _ in range(BOMB_BYTES // len(piece)):
        out.append(z.compress(piece))
    out.append(z.flush())
    return b"".join(out)


def classic_file(objects, trailer):
    """A file with a classic table over objects [(num, body)]."""
    data = bytearray(b"%PDF-1.5\n")
    offsets = {}
    for num, body in objects:
        offsets[num] = len(data)
        data += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    size = max(offsets) + 1
    table = len(data)
    data += b"xref\n0 %d\n" % size
    for n in range(size):
        data += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
    data += b"trailer\n<< /Size %d " % size + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % table
    return bytes(data)


def pages():
    return [(1, b"<< /Type /Catalog /Pages 2 0 R >>"), (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
            (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")]


def objstm_bomb(path, bomb):
    stm = b"<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length %d >>\nstream\n" % len(bomb) + bomb + b"\nendstream"
    # Object 5 (the information dictionary) is member 0 of object stream 4: an xref stream says so.
    head = bytearray(b"%PDF-1.5\n")
    offsets = {}
    for num, body in pages() + [(4, stm)]:
        offsets[num] = len(head)
        head += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    rows = b"".join(bytes([1]) + offsets[n].to_bytes(4, "big") + bytes([0]) for n in (1, 2, 3, 4))
    rows += bytes([2]) + (4).to_bytes(4, "big") + bytes([0])
    xref = len(head)
    head += (b"6 0 obj\n<< /Type /XRef /Size 7 /Index [1 5] /W [1 4 1] /Root 1 0 R /Info 5 0 R /Length %d >>\nstream\n"
             % len(rows) + rows + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref)
    open(path, "wb").write(bytes(head))


def xrefstm_bomb(path, bomb):
    head = bytearray(b"%PDF-1.5\n")
    for num, body in pages():
        head += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    xref = len(head)
    head += (b"4 0 obj\n<< /Type /XRef /Size 5 /W [1 4 1] /Root 1 0 R /Filter /FlateDecode /Length %d >>\nstream\n"
             % len(bomb) + bomb + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref)
    open(path, "wb").write(bytes(head))


def run(args):
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        os.execv(args[0], args)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), time.monotonic() - start, usage.ru_maxrss


def main():
    tool = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    folder = keep or tempfile.mkdtemp(prefix="tessoran-robust-")
    os.makedirs(folder, exist_ok=True)
    cases = []
    header = b"%PDF-1.4\n"
    for count, label in ((10**6, "headers-1e6"),) + (() if quick else ((10**7, "headers-1e7"),)):
        cases.append((label, lambda p, c=count: write_repeated(p, header, b"1 0 obj\n", 8 * c, CATALOG)))
    for size, label in ((128, "128M"), (256, "256M")) + (() if quick else ((512, "512M"), (1024, "1G"))):
        cases.append(("obj-text-" + label, lambda p, s=size: write_repeated(p, header, b"obj", s << 20, CATALOG)))
    bomb = bomb_data()
    cases.append(("objstm-bomb", lambda p: objstm_bomb(p, bomb)))
    cases.append(("xrefstm-bomb", lambda p: xrefstm_bomb(p, bomb)))

    def too_large(p):
        with open(p, "wb") as f:
            f.write(header)
            f.truncate(2200 * 1000 * 1000)
    cases.append(("too-large", too_large))

    failures = 0
    print("%-15s %9s  %-22s %-22s %-22s" % ("case", "size MB", "info s / MB rss", "fields s / MB rss", "save s / MB rss"))
    for label, make in cases:
        path = os.path.join(folder, label + ".pdf")
        make(path)
        size = os.path.getsize(path)
        out = os.path.join(folder, label + "-out.pdf")
        cells = []
        peak = 0
        for args in ([tool, "info", path], [tool, "fields", "--json", path], [tool, "save", path, "-o", out]):
            code, seconds, rss = run(args)
            peak = max(peak, rss)
            cells.append("%d: %6.2f / %6.0f" % (code, seconds, rss / 1024))
        line = "%-15s %9.1f  %-22s %-22s %-22s" % (label, size / 1e6, *cells)
        if "bomb" in label and peak >= PEAK_LIMIT_KB:
            line += "  FAIL peak over 1.5 GB"
            failures += 1
        if label.startswith("obj-text"):
            line += "  scan rate %.0f MB/s" % (size / 1e6 / max(float(cells[0].split()[1]), 1e-3))
        print(line, flush=True)
        for p in (path, out):
            if os.path.exists(p):
                os.remove(p)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
