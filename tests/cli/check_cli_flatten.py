#!/usr/bin/python3
"""Flattens every form of the corpus with the tessoran tool and checks the result.

Usage: check_cli_flatten.py TESSORAN CORPUS_DIR

Exits 77 (skipped) when the corpus, qpdf, pdftotext or pikepdf is missing.

For every manifest row of the "form" category (encrypted ones opened with their user password):
1. when the tool has the fill command: "tessoran fill" sets every titled text field to a marker
   of its own and every check box and radio group to its first state other than Off;
2. "tessoran flatten" (all fields) must end with exit 0, or 1 with one "tessoran: " line for
   the documents the library cannot change (security handlers it does not have; "fill" refuses
   them the same way);
3. the written file: qpdf --check passes whenever it passes on the input; "tessoran fields"
   lists no field of a type that flattens (text, buttons, choices); the words pdftotext finds
   in the input's page content (its annotations removed with pikepdf) are all still there; and,
   after step 1, every marker pdftotext shows in the filled file still shows (of visible text
   fields on a page; not those of password and comb fields or of fields whose maximum length
   cuts the marker).
Every run has a time limit. Prints one FAIL line per problem and "N files, N failed"; exit
status 1 on any failure.
"""
import json
import os
import sys
import tempfile

import cli_checks

LIMIT = 120  # seconds per run
SKIPPED = 77
FLATTENED_TYPES = {1, 2, 3, 4, 5}
TEXT, CHECK_BOX, RADIO = 1, 3, 4
PASSWORD_BIT, COMB_BIT = 1 << 13, 1 << 24
MARKER = "Zq%04dx"
markers_checked = 0


def run(args):
    return cli_checks.run(args, LIMIT)


def form_rows(corpus):
    rows = []
    for cols in cli_checks.manifest_columns(corpus, sample=True):
        if "form" in cols[5].split(","):
            passwords = dict(p.split("=", 1) for p in cols[7].split(";") if "=" in p)
            rows.append((cols[0], passwords.get("user", "")))
    return rows


def fields(tool, path, password):
    rc, out, _ = run([tool, "fields", "--json", path, "--password", password])
    try:
        return json.loads(out) if rc == 0 else None
    except ValueError:
        return None


def words(path, password):
    rc, out, _ = run(["pdftotext", "-q", "-upw", password, path, "-"])
    return set(out.split()) if rc == 0 else None


STRIP_ANNOTS = """import pikepdf, sys
with pikepdf.open(sys.argv[1], password=sys.argv[3]) as pdf:
    for page in pdf.pages:
        if "/Annots" in page.obj:
            del page.obj["/Annots"]
    pdf.save(sys.argv[2], encryption=False)
"""


def page_words(path, password, tmp):
    """The words of the pages' own content: pdftotext also shows the widgets' appearances
    (and draws its own for fields without one), which flattening rightly replaces."""
    stripped = os.path.join(tmp, "stripped.pdf")
    if run(["/usr/bin/python3", "-c", STRIP_ANNOTS, path, stripped, password])[0] != 0:
        return None
    return words(stripped, "")


def qpdf_ok(path, password):
    return run(["qpdf", "--check", "--password=" + password, path])[0] == 0


def fill_arguments(entries):
    """TITLE=VALUE arguments and the markers that must show afterwards."""
    args, expected, seen = [], set(), set()
    for e in entries:
        title = e["title"]
        # A calculated field gets its computed value, not the marker.
        if not title or title.endswith(".") or title in seen or "=" in title or "\0" in title or cli_checks.calculated(e):
            continue
        seen.add(title)
        if e["type"] == TEXT and cli_checks.keystroke_value(e) is not None:
            # A value the field's keystroke script accepts; shown formatted, so not a marker.
            args.append(title + "=" + cli_checks.keystroke_value(e))
        elif e["type"] == TEXT:
            marker = MARKER % e["index"]
            cut = 0 < e["max_length"] < len(marker)
            # "tessoran fill" refuses more characters than /MaxLen allows.
            args.append(title + "=" + (marker[:e["max_length"]] if cut else marker))
            if (e["visible"] and e["page"] > 0 and not cut and not e["flags"] & (PASSWORD_BIT | COMB_BIT)):
                expected.add(marker)
        elif e["type"] in (CHECK_BOX, RADIO):
            states = [s for s in e["sub_names"] if s != "Off"]
            if states:
                args.append(title + "=" + states[0])
    return args, expected


def unchangeable(rc, err):
    """The refusal of a document the library cannot change: exit 1, one message line."""
    return rc == 1 and err.startswith("tessoran: ") and len(err.strip().splitlines()) == 1 and "not supported" in err


def check_file(tool, corpus, tmp, name, password, can_fill):
    problems = []
    source = os.path.join(corpus, name)
    before = fields(tool, source, password)
    filled = os.path.join(tmp, "filled-" + name)
    out = os.path.join(tmp, "flat-" + name)
    expected = set()
    if can_fill and before:
        args, expected = fill_arguments(before)
        if args:
            rc, _, err = run([tool, "fill", source, "-o", filled, "--password", password] + args)
            if unchangeable(rc, err):
                return problems
            if rc != 0:
                return ["fill: exit %s %r" % (rc, err[:200])]
            source = filled
            # Flattening keeps what the filled file shows: a marker its field cuts is not expected.
            expected &= words(filled, password) or set()
    rc, _, err = run([tool, "flatten", source, "-o", out, "--password", password])
    if unchangeable(rc, err):
        return problems
    if rc != 0:
        return ["flatten: exit %s %r" % (rc, err[:200])]
    if qpdf_ok(os.path.join(corpus, name), password) and not qpdf_ok(out, password):
        problems.append("qpdf --check fails on the output")
    after = fields(tool, out, password)
    if after is None:
        problems.append("fields cannot read the output")
    else:
        left = [(e["title"], e["type"]) for e in after if e["type"] in FLATTENED_TYPES]
        if left:
            problems.append("fields left: %r" % left[:5])
    own_words, flat_words = page_words(os.path.join(corpus, name), password, tmp), words(out, password)
    if own_words is not None:
        if flat_words is None:
            problems.append("pdftotext cannot read the output")
        else:
            lost = own_words - flat_words
            if lost:
                problems.append("page text lost: %r" % sorted(lost)[:5])
            global markers_checked
            markers_checked += len(expected)
            missing = expected - flat_words
            if missing:
                problems.append("markers missing: %d of %d, %r" % (len(missing), len(expected), sorted(missing)[:5]))
    return problems


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        return SKIPPED
    for probe in (["qpdf", "--version"], ["pdftotext", "-v"], ["/usr/bin/python3", "-c", "import pikepdf"]):
        if run(probe)[0] != 0:
            return SKIPPED
    usage = run([tool, "--help"])[1]
    can_fill = any(line.split()[:1] == ["fill"] for line in usage.splitlines())
    failed = 0
    rows = form_rows(corpus)
    with tempfile.TemporaryDirectory(prefix="tessoran-flatten-") as tmp:
        for name, password in rows:
            problems = check_file(tool, corpus, tmp, name, password, can_fill)
            for p in problems:
                print("FAIL %s: %s" % (name, p))
            failed += 1 if problems else 0
    print("%d files, %d failed, %d markers checked%s%s" % (len(rows), failed, markers_checked,
                                                           "" if can_fill else " (without fill: existing appearances)",
                                                           cli_checks.sweep_note()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
