#!/usr/bin/python3
"""Flattens every corpus form and checks that the page looks the same and keeps the values.

Usage: check_flatten.py TESSORAN CORPUS_DIR [FILE_FILTER]

Opt-in (long: every page rendered twice). For every form of the manifest (encrypted ones opened
with their user password; files marked "load may fail" are left out with a line saying so):
1. unfilled: "tessoran flatten" must change the poppler render (pdftoppm, 50 dpi, gray) of
   every page by less than 0.5% of its pixels (a pixel counts when its gray level moves by more
   than TOLERANCE), against the render of the file as it was;
2. filled: "tessoran fill" (library-drawn appearances) gives every titled text field a marker
   of its own ("Qz" + index + "x", cut to /MaxLen) and every choice field its last option, and
   "tessoran flatten" then writes the file; every marker of a visible text field on a page and
   every chosen option of a visible combo box must show in pdftotext's text of the result.
Files in EXCLUDED are reported and not counted, each with its reason. Every run has a time
limit. Prints one FAIL line per problem and a summary; exit status 1 on any failure.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
import cli_checks  # noqa: E402

LIMIT = 120
DPI = 50
TOLERANCE = 48  # gray levels; smaller moves are anti-aliasing of the same drawing
MOST_CHANGED = 0.005
TYPE_TEXT, TYPE_CHOICE = 1, 5
FLAG_PASSWORD, FLAG_COMBO = 1 << 13, 1 << 17

# Files whose flattened render differs for a reason that is not the library's, and why.
EXCLUDED = {
    "pdfium-listbox_form.pdf":
        "its list boxes have no appearance: poppler draws the selected options on a black band, "
        "the library's drawn appearance on the usual selection blue",
    "pdfjs-issue13003.pdf":
        "a square annotation (not a field) lies over the fields: once page content, they are "
        "drawn below every annotation, as flattening only the form must",
}


def run(args):
    try:
        r = subprocess.run(args, capture_output=True, timeout=LIMIT)
        return r.returncode, r.stdout, r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "timeout", b"", "timeout"


def form_rows(corpus):
    for cols in cli_checks.manifest_columns(corpus):
        if "form" in cols[5].split(","):
            passwords = dict(p.split("=", 1) for p in cols[7].split(";") if "=" in p)
            yield cols[0], passwords.get("user", ""), "load may fail" in cols[8]


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    return int(parts[1]), int(parts[2]), data[parts.end():]


def render(path, password, base):
    """The gray images of every page, in page order; None when pdftoppm fails."""
    rc, _, _ = run(["pdftoppm", "-q", "-r", str(DPI), "-gray", "-upw", password, path, base])
    if rc != 0:
        return None
    folder, stem = os.path.split(base)
    names = sorted((f for f in os.listdir(folder) if f.startswith(stem + "-") and f.endswith(".pgm")),
                   key=lambda f: int(f[len(stem) + 1:-4]))
    images = [read_pgm(os.path.join(folder, f)) for f in names]
    for f in names:
        os.remove(os.path.join(folder, f))
    return images


def changed_share(a, b):
    if a[:2] != b[:2]:
        return 1.0
    moved = sum(1 for x, y in zip(a[2], b[2]) if abs(x - y) > TOLERANCE)
    return moved / max(len(a[2]), 1)


def fill_arguments(entries):
    """TITLE=VALUE arguments and the values that must show once flattened."""
    args, expected, seen = [], set(), set()
    for e in entries:
        title = e["title"]
        if not title or title.endswith(".") or title in seen or "=" in title or cli_checks.calculated(e):
            continue
        seen.add(title)
        shown = e["visible"] and e["page"] > 0
        if e["type"] == TYPE_TEXT:
            special = cli_checks.keystroke_value(e)
            if special is not None:
                args.append(title + "=" + special)  # shown formatted, not as given
                continue
            value = "Qz%dx" % e["index"]
            if e["max_length"] > 0:
                value = value[-e["max_length"]:]
            args.append(title + "=" + value)
            if shown and not e["flags"] & FLAG_PASSWORD and len(value) >= 3:
                expected.add(value)
        elif e["type"] == TYPE_CHOICE and e["options"]:
            value = e["options"][-1]["display"]
            args.append(title + "=" + value)
            if shown and e["flags"] & FLAG_COMBO and value.strip():
                expected.add(value)
    return args, expected


def plain(text):
    return re.sub(r"\s+", "", text)


def check_file(tool, corpus, name, password, tmp, counts):
    source = os.path.join(corpus, name)
    problems = []
    flat = os.path.join(tmp, "flat.pdf")
    rc, _, err = run([tool, "flatten", source, "-o", flat, "--password", password])
    if rc != 0:
        return ["flatten exit %s %r" % (rc, err[:200])]
    before, after = render(source, password, os.path.join(tmp, "a")), render(flat, password, os.path.join(tmp, "b"))
    if before is None:
        counts["not rendered"] += 1
    elif after is None or len(after) != len(before):
        problems.append("pdftoppm cannot render the flattened file as it did the form")
    else:
        for n, (a, b) in enumerate(zip(before, after)):
            share = changed_share(a, b)
            counts["pages"] += 1
            counts["worst"] = max(counts["worst"], (share, name, n + 1))
            if share >= MOST_CHANGED:
                problems.append("page %d: %.2f%% of the pixels changed" % (n + 1, 100 * share))

    rc, out, err = run([tool, "fields", "--json", source, "--password", password])
    if rc != 0:
        return problems + ["fields exit %s %r" % (rc, err[:200])]
    args, expected = fill_arguments(json.loads(out.decode("utf-8")))
    if not args:
        return problems
    filled, filled_flat = os.path.join(tmp, "filled.pdf"), os.path.join(tmp, "filled-flat.pdf")
    rc, _, err = run([tool, "fill", source, "-o", filled, "--password", password] + args)
    if rc != 0:
        return problems + ["fill exit %s %r" % (rc, err[:200])]
    rc, _, err = run([tool, "flatten", filled, "-o", filled_flat, "--password", password])
    if rc != 0:
        return problems + ["flatten after fill exit %s %r" % (rc, err[:200])]
    rc, out, _ = run(["pdftotext", "-q", "-raw", "-upw", password, filled_flat, "-"])
    text = plain(out.decode("utf-8", "replace"))
    counts["values"] += len(expected)
    missing = sorted(v for v in expected if plain(v) not in text)
    if missing:
        rc, out, _ = run(["pdftotext", "-q", "-raw", "-upw", password, filled, "-"])
        shown = plain(out.decode("utf-8", "replace"))
        problems.append("%d of %d values missing once flattened: %r (shown before: %r)"
                        % (len(missing), len(expected), missing[:5], [v for v in missing[:5] if plain(v) in shown]))
    return problems


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    counts = {"pages": 0, "values": 0, "not rendered": 0, "worst": (0.0, "", 0)}
    forms = passed = 0
    for name, password, damaged in form_rows(corpus):
        if only not in name:
            continue
        if damaged:
            print("SKIP %s: damaged" % name)
            continue
        if name in EXCLUDED:
            print("EXCLUDED %s: %s" % (name, EXCLUDED[name]))
            continue
        forms += 1
        with tempfile.TemporaryDirectory(prefix="tessoran-flatten-") as tmp:
            problems = check_file(tool, corpus, name, password, tmp, counts)
        for p in problems:
            print("FAIL %s: %s" % (name, p))
        passed += 0 if problems else 1
    worst = counts["worst"]
    print("%d forms, %d passed, %d failed; %d pages compared (most changed: %.3f%%, %s page %d), "
          "%d forms not rendered by pdftoppm; %d filled values looked for"
          % (forms, passed, forms - passed, counts["pages"], 100 * worst[0], worst[1], worst[2],
             counts["not rendered"], counts["values"]))
    return 1 if forms != passed else 0


if __name__ == "__main__":
    sys.exit(main())
