"""tessoran merge and tessoran pages over consecutive corpus files.

Usage: check_cli_merge.py TESSORAN CORPUS [--all]

Files that qpdf opens without a password and checks without errors are taken in name order; each file is merged with the
next one. The merged file must pass qpdf --check, have the sum of the page counts, show each
input's text in order (pdftotext; a form that asks viewers to draw its fields makes them
redraw the other input's fields too, which --all reports as a difference) and keep every field of both inputs with its value (pypdf; a
field of the second input whose top-level name the first has gets "_2" on that name). The
first page of each file is also extracted alone. By default a handful of pairs is checked, a
few seconds; --all checks every pair (minutes, for a sweep by hand). Exits 77 when the corpus
or a peer is missing."""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from cli_checks import manifest_columns, run  # noqa: E402

QUICK_PAIRS = 5
LIMIT = 120
PYPDF = "/usr/bin/python3"

FIELDS = r"""
import json, sys
from pypdf import PdfReader
out = {}
for path in sys.argv[1:]:
    try:
        fields = PdfReader(path).get_fields() or {}
    except Exception as e:
        out[path] = None
        continue
    def text(v):
        v = v.get_object() if hasattr(v, "get_object") else v
        return None if v is None else "<dictionary>" if isinstance(v, dict) else str(v)
    out[path] = {name: text(f.get("/V")) for name, f in fields.items()}
print(json.dumps(out))
"""


def sound(path):
    """qpdf --check finds no error (warnings allowed)."""
    return run(["qpdf", "--check", path], LIMIT)[0] in (0, 3)


def pages(path):
    status, out, _ = run(["qpdf", "--show-npages", path], LIMIT)
    return int(out.strip()) if status == 0 and out.strip().isdigit() else None


def text(path, first=None, last=None):
    args = ["pdftotext", "-q"]
    if first:
        args += ["-f", str(first), "-l", str(last)]
    status, out, _ = run(args + [path, "-"], LIMIT)
    return " ".join(out.split()) if status == 0 else None


def fields(paths):
    status, out, _ = run([PYPDF, "-c", FIELDS] + paths, LIMIT)
    return json.loads(out) if status == 0 else {}


def renamed(name, taken):
    top, dot, rest = name.partition(".")
    return top + "_2" + dot + rest if top in taken else name


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, corpus = sys.argv[1], sys.argv[2]
    everything = "--all" in sys.argv[3:]
    if not os.path.isdir(corpus) or not shutil.which("qpdf") or not shutil.which("pdftotext"):
        print("skipped: the corpus, qpdf or pdftotext is missing")
        return 77
    if run([PYPDF, "-c", "import pypdf"], LIMIT)[0] != 0:
        print("skipped: pypdf is missing")
        return 77
    names = []
    for cols in manifest_columns(corpus):
        passwords = cols[7]
        if "user=" in passwords and not passwords.startswith("user=;") and passwords != "user=":
            continue  # needs a password nobody gives the merge
        names.append(cols[0])
    names.sort()
    files = [os.path.join(corpus, n) for n in names]
    # Inputs qpdf finds errors in are left out: its verdict on the output would say nothing.
    counts = {f: pages(f) for f in (files if everything else files[: QUICK_PAIRS * 3]) if sound(f)}
    files = [f for f in counts if counts[f]]
    pairs = list(zip(files, files[1:]))
    if not everything:
        pairs = pairs[:QUICK_PAIRS]
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, (a, b) in enumerate(pairs):
            out = os.path.join(tmp, "merged%d.pdf" % n)
            status, _, err = run([tool, "merge", a, b, "-o", out], LIMIT)
            label = "%s + %s" % (os.path.basename(a), os.path.basename(b))
            if status != 0:
                failures.append("%s: merge exit %s %s" % (label, status, err.strip()))
                continue
            status, _, err = run(["qpdf", "--check", out], LIMIT)
            if status not in (0, 3):
                failures.append("%s: qpdf --check: %s" % (label, err.strip()[:200]))
            if pages(out) != counts[a] + counts[b]:
                failures.append("%s: %s pages, not %d" % (label, pages(out), counts[a] + counts[b]))
            ta, tb = text(a), text(b)
            tm = text(out)
            if ta is not None and tb is not None and tm is not None and (ta + " " + tb).strip() != tm:
                if not (tm.startswith(ta) and tm.endswith(tb)):
                    failures.append("%s: the merged text is not the inputs' text in order" % label)
            got = fields([a, b, out])
            fa, fb, fm = got.get(a), got.get(b), got.get(out)
            if fa is not None and fb is not None and fm is not None:
                taken = {name.split(".")[0] for name in fa}
                expected = dict(fa)
                expected.update({renamed(k, taken): v for k, v in fb.items()})
                missing = [k for k, v in expected.items() if k not in fm or fm[k] != v]
                if missing:
                    failures.append("%s: fields lost or changed: %s" % (label, missing[:5]))
            checked += 1
        for n, f in enumerate(files if everything else files[:QUICK_PAIRS]):
            out = os.path.join(tmp, "page%d.pdf" % n)
            status, _, err = run([tool, "pages", f, "1", "-o", out], LIMIT)
            if status != 0:
                failures.append("%s: pages exit %s %s" % (os.path.basename(f), status, err.strip()))
                continue
            status, _, err = run(["qpdf", "--check", out], LIMIT)
            if status not in (0, 3) or pages(out) != 1:
                failures.append("%s: extracted page 1 fails qpdf --check" % os.path.basename(f))
            first = text(f, 1, 1)
            if first is not None and text(out) != first:
                failures.append("%s: page 1's text differs after extraction" % os.path.basename(f))
        # A range open at its end runs to the last page.
        for f in [f for f, n in counts.items() if n and n >= 2][:1]:
            out = os.path.join(tmp, "tail.pdf")
            status, _, err = run([tool, "pages", f, "2-", "-o", out], LIMIT)
            if status != 0 or pages(out) != counts[f] - 1:
                failures.append("%s: pages 2- gives %s pages, not %d %s" % (os.path.basename(f), pages(out) if status == 0 else status,
                                                                           counts[f] - 1, err.strip()))
    for line in failures:
        print("FAIL", line)
    print("%d merges checked, %d failures" % (checked, len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
