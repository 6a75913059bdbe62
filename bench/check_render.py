#!/usr/bin/python3
"""Renders filled corpus forms with poppler and MuPDF and checks that every filled widget shows.

Usage: check_render.py TESSORAN CORPUS_DIR [FILE_FILTER]

Opt-in (long: two renderers over every form). For every form of the manifest (files marked
"load may fail" and encrypted ones are left out, with a line saying so):
1. "tessoran fill" (library-drawn appearances) gives every titled text field a marker of its own
   ("Qz" + index + "x", or digits for a comb field, cut to /MaxLen; a field with a standard
   keystroke script a value it accepts, whose ink alone is checked; calculated fields none),
   every choice field its last
   option and every check box and radio group its first state other than Off;
2. pdftotext -bbox must find each text field's marker inside the widget rectangle of each of
   its visible widgets (a comb: every digit inside; a box narrower than 8 points a character:
   the marker's first character, since a fixed-size value is cut at the box), and the crop of
   every filled widget must have ink in the renders of pdftoppm and mutool draw (72 dpi, gray);
   of a check box or radio group's widgets, one (the chosen state's) must.
Hidden and NoView widgets (not shown on screen) are not looked at. Widgets on rotated pages,
password fields and widgets too small for a marker (under 4 points
high or narrower than the marker at 4 points) are left out and counted. Every run has a time
limit. Prints one FAIL line per widget and a summary; exit status 1 on any failure. Findings
listed in EXCLUDED are printed as such, with their reason, and do not fail the check.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
import cli_checks  # noqa: E402

LIMIT = 120
TYPE_TEXT, TYPE_CHECK, TYPE_RADIO, TYPE_CHOICE = 1, 3, 4, 5
FLAG_PASSWORD, FLAG_COMB = 1 << 13, 1 << 24
DPI = 72
INK = 160  # a gray level below this is ink

# Findings that are not the library's, by file and kind of field, each with its reason.
UNTOUCHED_BUTTON = ("the file's own appearance of the chosen state (kept as it is: check boxes and radio "
                    "buttons are not redrawn) is missing, empty or without ink in that renderer")
EXCLUDED = {
    ("pdfcpu-form-primitives-radiobuttonsHor.pdf", "button"): UNTOUCHED_BUTTON,
    ("pdfcpu-form-fill-english.pdf", "button"): UNTOUCHED_BUTTON,
    ("pdfcpu-form-fill-person.pdf", "button"): UNTOUCHED_BUTTON,
    ("pdfjs-checkbox-bad-appearance.pdf", "button"): UNTOUCHED_BUTTON,
    ("samplefiles-pdflatex-forms.pdf", "button"): UNTOUCHED_BUTTON,
    ("itext-PdfFormFieldTest-maxLenInheritanceTest.pdf", "comb"):
        "the field's widgets (no /T of their own) carry an empty /V of their own, which the "
        "renderers and the drawn appearance show instead of the field's value",
}

WIDGETS = cli_checks.PYPDF_WIDGETS + """
import json, sys, pypdf
r = pypdf.PdfReader(sys.argv[1])
out = []
for n, page, a, title in widgets(r):
    out.append({"title": title, "page": n, "rect": [float(x) for x in a["/Rect"]],
                "hidden": int(a.get("/F", 0)) & (2 | 32) != 0, "box": [float(x) for x in page.mediabox],
                "rotate": int(page.get("/Rotate", 0) or 0) % 360})
print(json.dumps(out))
"""


def run(args, stdin=None):
    try:
        r = subprocess.run(args, capture_output=True, timeout=LIMIT)
        return r.returncode, r.stdout, r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, b"", "timeout"


def manifest(corpus):
    rows = []
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            cols = dict(zip(header, line.rstrip("\n").split("\t")))
            if "form" in cols.get("category", ""):
                rows.append(cols)
    return rows


def assignments(fields):
    out, seen = {}, set()
    for f in fields:
        title = f["title"]
        # A calculated field gets its computed value, not the one given.
        if not title or title.endswith(".") or "=" in title or title in seen or cli_checks.calculated(f):
            continue
        seen.add(title)
        if f["type"] == TYPE_TEXT and cli_checks.keystroke_value(f) is not None:
            # A value its keystroke script accepts, shown formatted: only its ink is checked.
            out[title] = (cli_checks.keystroke_value(f), "formatted")
        elif f["type"] == TYPE_TEXT:
            comb = f["flags"] & FLAG_COMB and f["max_length"] > 0
            value = "1234567890"[: f["max_length"]] if comb else "Qz%dx" % f["index"]
            if f["max_length"] > 0:
                value = value[-f["max_length"]:]
            out[title] = (value, "password" if f["flags"] & FLAG_PASSWORD else "comb" if comb else "text")
        elif f["type"] in (TYPE_CHECK, TYPE_RADIO):
            states = [s for s in f["sub_names"] if s and s != "Off"]
            if states:
                out[title] = (states[0], "button")
        elif f["type"] == TYPE_CHOICE and f["options"]:
            out[title] = (f["options"][-1]["display"], "choice")
    return out


def words_by_page(path):
    rc, out, _ = run(["pdftotext", "-bbox", path, "-"])
    pages = []
    for page in re.finditer(rb'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', out, re.S):
        words = [(float(m[1]), float(m[2]), float(m[3]), float(m[4]), html.unescape(m[5].decode("utf-8", "replace")))
                 for m in re.finditer(rb'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>',
                                      page.group(3))]
        pages.append((float(page.group(2)), words))
    return pages


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    w, h = int(parts[1]), int(parts[2])
    return w, h, data[parts.end():]


def has_ink(image, rect, box):
    w, h, pixels = image
    scale = DPI / 72.0
    x0, x1 = sorted((rect[0], rect[2]))
    y0, y1 = sorted((rect[1], rect[3]))
    left, right = int((x0 - box[0]) * scale) + 1, int((x1 - box[0]) * scale) - 1
    top, bottom = int((box[3] - y1) * scale) + 1, int((box[3] - y0) * scale) - 1
    for y in range(max(top, 0), min(bottom, h)):
        row = pixels[y * w:(y + 1) * w]
        if any(v < INK for v in row[max(left, 0):min(right, w)]):
            return True
    return False


def renders(path, tmp, pages):
    images = {"pdftoppm": {}, "mutool": {}}
    for n in pages:
        base = os.path.join(tmp, "p%d" % n)
        run(["pdftoppm", "-r", str(DPI), "-gray", "-f", str(n + 1), "-l", str(n + 1), "-singlefile", path, base])
        if os.path.exists(base + ".pgm"):
            images["pdftoppm"][n] = read_pgm(base + ".pgm")
        run(["mutool", "draw", "-q", "-r", str(DPI), "-c", "gray", "-o", base + "-mu.pgm", path, str(n + 1)])
        if os.path.exists(base + "-mu.pgm"):
            images["mutool"][n] = read_pgm(base + "-mu.pgm")
    return images


def check_file(tool, corpus, row, tmp, counts):
    path = os.path.join(corpus, row["file"])
    rc, out, err = run([tool, "fields", "--json", path])
    if rc != 0:
        return [("file", "fields exit %s %r" % (rc, err[:200]))]
    todo = assignments(json.loads(out.decode("utf-8")))
    if not todo:
        return []
    dest = os.path.join(tmp, "filled.pdf")
    rc, _, err = run([tool, "fill", path, "-o", dest] + ["%s=%s" % (t, v) for t, (v, _) in todo.items()])
    if rc != 0:
        return [("file", "fill exit %s %r" % (rc, err[:200]))]
    rc, out, err = run(["/usr/bin/python3", "-c", WIDGETS, dest])
    if rc != 0:
        return [("file", "pypdf cannot read the widgets: %r" % err[-200:])]
    widgets = [w for w in json.loads(out) if w["title"] in todo and not w["hidden"]]
    text = words_by_page(dest)
    images = renders(dest, tmp, sorted({w["page"] for w in widgets}))
    problems, groups = [], {}
    for w in widgets:
        value, kind = todo[w["title"]]
        x0, x1 = sorted((w["rect"][0], w["rect"][2]))
        y0, y1 = sorted((w["rect"][1], w["rect"][3]))
        if w["rotate"] or kind == "password" or y1 - y0 < 4 or (kind == "text" and x1 - x0 < 2.5 * len(value)):
            counts["left out"] += 1
            continue
        counts["widgets"] += 1
        what = "%r (%s) on page %d" % (w["title"], kind, w["page"] + 1)
        if kind in ("text", "comb") and w["page"] < len(text):
            height, words = text[w["page"]]
            top, bottom = w["box"][3] - y1, w["box"][3] - y0
            # Words that reach into the box (a clipped value comes out whole) on its lines.
            inside = "".join(t for a, b, c, d, t in words
                             if a < x1 and c > x0 and top - 1 <= (b + d) / 2 <= bottom + 1)
            # A value wider than its box (a fixed size) is cut at the box: it must start there.
            narrow = x1 - x0 < 8 * len(value)
            shown = value in inside or (narrow and value[0] in inside) if kind == "text" else all(
                ch in inside for ch in value)
            if not shown:
                problems.append((kind, "%s: pdftotext finds %r inside, not %r" % (what, inside[:40], value)))
        for renderer in ("pdftoppm", "mutool"):
            image = images[renderer].get(w["page"])
            inked = image is not None and has_ink(image, w["rect"], w["box"])
            if kind == "button":
                # Only the widget of the chosen state shows a mark; one of the group's must.
                groups.setdefault((w["title"], renderer), []).append(inked)
            elif not inked:
                problems.append((kind, "%s: no ink in the %s render" % (what, renderer)))
    for (title, renderer), inked in groups.items():
        if not any(inked):
            problems.append(("button", "%r (button): no widget with ink in the %s render" % (title, renderer)))
    return problems


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    counts = {"widgets": 0, "left out": 0}
    failed = excluded = 0
    for row in manifest(corpus):
        if only not in row["file"]:
            continue
        if "load may fail" in row.get("expected", "") or "encrypted" in row.get("category", ""):
            print("SKIP %s: damaged or encrypted" % row["file"])
            continue
        with tempfile.TemporaryDirectory() as tmp:
            problems = check_file(tool, corpus, row, tmp, counts)
        for kind, p in problems:
            reason = EXCLUDED.get((row["file"], kind))
            if reason:
                print("EXCLUDED %s: %s (%s)" % (row["file"], p, reason))
                excluded += 1
            else:
                print("FAIL %s: %s" % (row["file"], p))
                failed += 1
    print("%d widgets checked, %d left out, %d failures, %d excluded findings"
          % (counts["widgets"], counts["left out"], failed, excluded))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
