#!/usr/bin/python3
"""Batch filling: "tessoran fill --batch" against a loop of "pdftk fill_form" and a pypdf
script over the same rows, in rows per second, with tessoran's peak memory at two table sizes.

Usage: compare_batch.py TESSORAN FORM.pdf [ROWS] [JOBS] [COLUMNS]

Text fields of FORM (as "tessoran fields --json" lists them; at most COLUMNS of them, default
100, spread over the form) get a value in each of ROWS rows (default 10000) of a generated CSV
table. tessoran fills every row, at a tenth of ROWS and at ROWS (peak memory must not grow
with the rows); a sample of its outputs must pass "qpdf --check" and carry their row's values
(as pypdf reads them). pdftk and pypdf fill a sample of the rows (they are far slower) and
their rate is taken from the sample. Peak memory is /usr/bin/time's maximum resident set size.
Build tessoran with CMAKE_BUILD_TYPE=Release and without sanitizers for figures. A FORM of
"generated" writes a form of 4,096 text fields on 100 pages (like form4096.pdf of the shared
generator) first.
"""
import csv
import json
import os
import re
import subprocess
import sys
import tempfile
import time

LIMIT = 3600
SAMPLE_PDFTK = 20
SAMPLE_PYPDF = 50
SAMPLE_CHECKED = 20

READ_VALUES = """
import json, sys
from pypdf import PdfReader
out = {}
for path in sys.argv[1:]:
    out[path] = {k: (None if f.get("/V") is None else str(f.get("/V"))) for k, f in (PdfReader(path).get_fields() or {}).items()}
print(json.dumps(out))
"""

PYPDF_FILL = """
import csv, sys
from pypdf import PdfReader, PdfWriter
rows = list(csv.DictReader(open(sys.argv[2], encoding="utf-8")))
for i, row in enumerate(rows):
    writer = PdfWriter()
    writer.clone_reader_document_root(PdfReader(sys.argv[1]))
    values = {k: v for k, v in row.items() if k != "file"}
    for page in writer.pages:
        writer.update_page_form_field_values(page, values)
    writer.write("%s/%d.pdf" % (sys.argv[3], i))
"""


def generated_form(path, fields=4096, pages=100):
    objects = ["<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /DR << /Font << /Helv 3 0 R >> >> "
               "/DA (/Helv 0 Tf 0 g) /NeedAppearances false >> >>" % " ".join("%d 0 R" % (4 + pages + k) for k in range(fields)),
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (4 + p) for p in range(pages)), pages),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    per_page = (fields + pages - 1) // pages
    for p in range(pages):
        annots = " ".join("%d 0 R" % (4 + pages + k) for k in range(p * per_page, min(fields, (p + 1) * per_page)))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>" % annots)
    for k in range(fields):
        y = 750 - (k % per_page) * 17
        objects.append("<< /T (field%04d) /FT /Tx /Type /Annot /Subtype /Widget /Rect [50 %d 300 %d] "
                       "/DA (/Helv 9 Tf 0 g) >>" % (k + 1, y, y + 14))
    out = b"%PDF-1.7\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body.encode())
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def timed(args):
    """(wall seconds, peak MB); None when the run fails."""
    start = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-v", "timeout", str(LIMIT)] + args, capture_output=True, text=True)
    wall = time.monotonic() - start
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    if r.returncode != 0:
        print("  failed: %s" % r.stderr.strip().splitlines()[-1:] if r.stderr.strip() else "  failed", file=sys.stderr)
        return None
    return wall, int(peak.group(1)) / 1024 if peak else 0


def table(path, titles, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)
        w.writerow(["file"] + titles)
        for r in range(rows):
            w.writerow(["row%06d" % r] + [cell(r, t) for t in titles])


def cell(r, title):
    return "Row %d, \"%s\" \u00e9" % (r, title)


def check_outputs(out, titles, n):
    """A sample of the outputs: qpdf --check passes, pypdf reads the row's values. The number
    of bad files."""
    sample = sorted(set([0, n - 1] + [n * k // SAMPLE_CHECKED for k in range(SAMPLE_CHECKED)]))
    paths = [os.path.join(out, "row%06d.pdf" % r) for r in sample]
    bad = 0
    for path in paths:
        r = subprocess.run(["timeout", "120", "qpdf", "--check", path], capture_output=True, text=True)
        if r.returncode != 0:
            bad += 1
            print("  qpdf --check fails on %s: %s" % (os.path.basename(path), r.stdout.strip().splitlines()[-1:]))
    r = subprocess.run(["timeout", "600", "/usr/bin/python3", "-c", READ_VALUES] + paths, capture_output=True, text=True)
    read = json.loads(r.stdout) if r.returncode == 0 else {}
    for row, path in zip(sample, paths):
        got = read.get(path) or {}
        wrong = [t for t in titles if got.get(t) != cell(row, t)]
        if wrong:
            bad += 1
            print("  %s: %d values are not the row's (%s: %r)" % (os.path.basename(path), len(wrong), wrong[0], got.get(wrong[0])))
    print("  %d sampled outputs checked (qpdf --check, values): %d bad" % (len(paths), bad))
    return bad


def main():
    tool, form = sys.argv[1], sys.argv[2]
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    jobs = sys.argv[4] if len(sys.argv) > 4 else str(os.cpu_count())
    columns = int(sys.argv[5]) if len(sys.argv) > 5 else 100
    with tempfile.TemporaryDirectory() as tmp:
        if form == "generated":
            form = os.path.join(tmp, "form4096.pdf")
            generated_form(form)
        fields = json.loads(subprocess.run([tool, "fields", form, "--json"], capture_output=True, text=True).stdout)
        parents = {f["title"].rsplit(".", 1)[0] for f in fields if "." in f["title"]}
        titles = sorted({f["title"] for f in fields if f["type"] == 1 and f["title"] and not f["title"].endswith(".")
                         and f["title"] not in parents and not f["flags"] & 1 and not f["max_length"]
                         and not f.get("keystroke_script") and not f.get("calculate_script")})
        if len(titles) > columns:
            titles = [titles[len(titles) * k // columns] for k in range(columns)]
        print("%s: %d text fields, %d rows, %s jobs" % (os.path.basename(form), len(titles), rows, jobs))
        results = {}
        for n in (rows // 10, rows):
            t = os.path.join(tmp, "t%d.csv" % n)
            table(t, titles, n)
            out = os.path.join(tmp, "out%d" % n)
            os.mkdir(out)
            m = timed([tool, "fill", form, "--batch", t, "-o", os.path.join(out, "{file}.pdf"), "-j", jobs])
            if m:
                print("tessoran  %6d rows: %8.1f rows/s, peak %6.1f MB" % (n, n / m[0], m[1]))
                results["tessoran"] = n / m[0]
                check_outputs(out, titles, n)
            subprocess.run(["rm", "-rf", out])
        sample = os.path.join(tmp, "sample.csv")
        table(sample, titles, SAMPLE_PYPDF)
        with open(sample, encoding="utf-8") as f:
            sample_rows = list(csv.DictReader(f))
        fdfs = []
        for i, row in enumerate(sample_rows[:SAMPLE_PDFTK]):
            path = os.path.join(tmp, "%d.fdf" % i)
            body = b"".join(b"<< /T (" + k.encode() + b") /V <FEFF" + v.encode("utf-16-be").hex().encode() + b"> >>"
                            for k, v in row.items() if k != "file")
            with open(path, "wb") as f:
                f.write(b"%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [" + body + b"] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n")
            fdfs.append(path)
        start = time.monotonic()
        ok = all(subprocess.run(["timeout", str(LIMIT), "pdftk", form, "fill_form", p, "output", p + ".pdf"],
                                capture_output=True).returncode == 0 for p in fdfs)
        if ok:
            results["pdftk"] = len(fdfs) / (time.monotonic() - start)
            print("pdftk     %6d rows: %8.1f rows/s (loop of fill_form)" % (len(fdfs), results["pdftk"]))
        out = os.path.join(tmp, "pypdf")
        os.mkdir(out)
        script = os.path.join(tmp, "fill.py")
        with open(script, "w") as f:
            f.write(PYPDF_FILL)
        m = timed(["/usr/bin/python3", script, form, sample, out])
        if m:
            results["pypdf"] = SAMPLE_PYPDF / m[0]
            print("pypdf     %6d rows: %8.1f rows/s, peak %6.1f MB" % (SAMPLE_PYPDF, results["pypdf"], m[1]))
        for peer in ("pdftk", "pypdf"):
            if "tessoran" in results and peer in results:
                print("tessoran / %s: %.1fx" % (peer, results["tessoran"] / results[peer]))


main()
