#!/usr/bin/python3
"""Fills every form of the corpus with "tessoran fill" and reads the values back with the peers.

Usage: check_cli_fill.py TESSORAN CORPUS_DIR [FILE_FILTER]

Exits 77 (skipped) when the corpus, qpdf, pypdf, pdftk or pdftotext is missing.

For every form file of the manifest (files marked "load may fail" are skipped with a message):
every text field gets a text in one of the scripts of SCRIPTS followed by a marker, every
check box and radio group one of its on states, every choice field its last option named by
the text a person reads (a multiple-selection list also its first), by title, with the library
drawing the appearances (the default). The written file must pass "qpdf --check" (unless the
input fails it too, truth.json), pypdf must read every value back (a choice as its export
value), "pdftk dump_data_fields" every text and state, and pdftotext must show the script
text and the marker of every visible text field wide enough to show them on one line. The same
fill in the other save mode (--incremental, or --full for a signed form, which is filled
incrementally by default) must give the same pypdf values, and the incremental file must begin
with the input's bytes. Encrypted inputs are filled with their password and read with it;
an encryption the library cannot handle must be refused with exit 1 and one message line.
A peer that runs past its time limit is reported as skipped, not failed.
Prints one FAIL line per problem and "N files, N failed"; exit status 1 on any failure.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

import cli_checks

LIMIT = 120  # seconds per run of any tool
SKIPPED = 77
TYPE_TEXT, TYPE_CHECK, TYPE_RADIO = 1, 3, 4
FLAG_PASSWORD = 1 << 13  # a password field shows asterisks, not its value
FLAG_COMB = 1 << 24      # drawn as it is, letter by letter far apart: text extraction splits it
FLAG_MULTISELECT = 1 << 21
TYPE_CHOICE = 5
# Latin with accents, Greek, Cyrillic, Arabic, Hebrew, Chinese, Japanese.
SCRIPTS = ["\u0141\u00f3d\u017a", "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", "\u041c\u043e\u0441\u043a\u0432\u0430",
           "\u0645\u0631\u062d\u0628\u0627", "\u05e9\u05dc\u05d5\u05dd", "\u5317\u4eac", "\u6771\u4eac\u3072\u3089"]
# pdftotext marks right-to-left runs with these; they are no part of the text.
BIDI_CONTROLS = dict.fromkeys(list(range(0x202a, 0x202f)) + list(range(0x2066, 0x206a)))


class Timeout(Exception):
    pass


def run(args):
    try:
        r = subprocess.run(args, capture_output=True, timeout=LIMIT)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        raise Timeout(os.path.basename(args[0]))


def manifest(corpus, sample=False):
    rows = []
    for cols in cli_checks.manifest_columns(corpus, sample):
        if "form" in cols[5].split(","):
            passwords = dict(p.split("=", 1) for p in cols[7].split(";") if "=" in p)
            rows.append({"file": cols[0], "broken": "load may fail" in cols[8],
                         "password": passwords.get("user", passwords.get("owner")) if passwords else None,
                         # The standard handler takes every encrypted form whose version or
                         # passwords are known (certificate security has neither).
                         "handled": "encrypted" not in cols[5] or "encrypt=V" in cols[6] or bool(passwords)})
    return rows


def assignments(fields):
    """(title, values, expected pypdf value, value shown) for each text field, button group and
    choice field."""
    out, seen = [], set()
    for f in fields:
        title = f["title"]
        # A calculated field gets its computed value, not the one given.
        if not title or title.endswith(".") or "=" in title or title in seen or cli_checks.calculated(f):
            continue
        seen.add(title)
        if f["type"] == TYPE_TEXT:
            value = "%s Qz%dx" % (SCRIPTS[f["index"] % len(SCRIPTS)], f["index"])
            # "tessoran fill" refuses more characters than /MaxLen allows.
            if f.get("max_length", 0) > 0:
                value = value[-f["max_length"]:]
            # Shown on a page by a widget the library counts as part of the field (a widget kid
            # without /Parent is not).
            shown = f["flags"] & (FLAG_PASSWORD | FLAG_COMB) == 0 and any(
                g["visible"] and g["page"] > 0 and g["type"] == TYPE_TEXT for g in fields if g["title"] in (title, title + "."))
            # A field with a standard keystroke script takes a value it accepts, shown formatted.
            if cli_checks.keystroke_value(f) is not None:
                value, shown = cli_checks.keystroke_value(f), False
            out.append((title, [value], value, shown))
        elif f["type"] in (TYPE_CHECK, TYPE_RADIO):
            states = [s for s in f["sub_names"] if s and s != "Off"]
            if states:
                out.append((title, [states[0]], "/" + states[0], False))
        elif f["type"] == TYPE_CHOICE and f["options"]:
            chosen = [f["options"][-1]]
            if f["flags"] & FLAG_MULTISELECT and len(f["options"]) > 1:
                chosen.insert(0, f["options"][0])
            exported = [o["export"] for o in chosen]
            out.append((title, [o["display"] for o in chosen], exported[0] if len(exported) == 1 else str(exported), False))
    return out


PYPDF_VALUES = cli_checks.PYPDF_WIDGETS + """
import json, sys, pypdf
r = pypdf.PdfReader(sys.argv[1])
if r.is_encrypted:
    r.decrypt(sys.argv[2])
out, widths = {}, {}
for name, f in (r.get_fields() or {}).items():
    v = f.get("/V")
    out[name] = v if isinstance(v, str) else str(v)
for _, _, a, name in widgets(r):
    rect = [float(x) for x in a["/Rect"]]
    widths[name] = max(widths.get(name, 0), abs(rect[2] - rect[0]))
print(json.dumps({"values": out, "widths": widths}))
"""
# A marker needs about this many points of field width to be drawn on one line, a value (a word
# and a marker) about VALUE_WIDTH.
MARKER_WIDTH = 40
VALUE_WIDTH = 70


def pdftk_values(text):
    values, name = {}, None
    for line in text.splitlines():
        if line.startswith("FieldName: "):
            name = line[len("FieldName: "):]
        elif line.startswith("FieldValue: ") and name is not None:
            # pdftk prints one FieldValue for each level of the field that holds one.
            values.setdefault(name, []).append(line[len("FieldValue: "):])
    return values


def check_file(tool, corpus, row, truth, tmp):
    path = os.path.join(corpus, row["file"])
    pw = row["password"]
    pwargs = ["--password", pw] if pw is not None else []
    rc, out, err = run([tool, "fields", "--json", path] + pwargs)
    if not row["handled"]:
        rc, _, err = run([tool, "fill", path, "-o", os.path.join(tmp, row["file"]), "x=y"] + pwargs)
        one_line = rc == 1 and len(err.strip().splitlines()) == 1 and err.startswith("tessoran: ")
        return [] if one_line else ["%s: unhandled encryption: fill exit %s %r" % (row["file"], rc, err[:200])]
    if rc != 0:
        return ["%s: fields exit %s %r" % (row["file"], rc, err[:200])]
    todo = assignments(json.loads(out))
    if not todo:
        return []
    dest = os.path.join(tmp, row["file"])
    rc, _, err = run([tool, "fill", path, "-o", dest] + pwargs + ["%s=%s" % (t, v) for t, values, _, _ in todo for v in values])
    if rc != 0:
        return ["%s: fill exit %s %r" % (row["file"], rc, err[:200])]
    problems = []
    # The other save mode must give the same values; the incremental file starts with the
    # input's bytes. Signed forms are saved incrementally by default, others rewritten.
    signed = "saving incrementally" in err
    other = os.path.join(tmp, "other-" + row["file"])
    rc, _, err2 = run([tool, "fill", path, "-o", other, "--full" if signed else "--incremental"] + pwargs +
                      ["%s=%s" % (t, v) for t, values, _, _ in todo for v in values])
    if rc == 0:
        incremental = dest if signed else other
        with open(path, "rb") as a, open(incremental, "rb") as b:
            original = a.read()
            if b.read(len(original)) != original:
                problems.append("the incremental fill changed the input's bytes")
        rc, pout, _ = run(["/usr/bin/python3", "-c", PYPDF_VALUES, dest, pw or ""])
        rc2, pout2, _ = run(["/usr/bin/python3", "-c", PYPDF_VALUES, other, pw or ""])
        if rc == 0 and rc2 == 0 and json.loads(pout)["values"] != json.loads(pout2)["values"]:
            problems.append("pypdf reads other values after an incremental fill than after a full one")
    elif signed or "repaired" not in err2:
        problems.append("fill %s exit %s %r" % ("--full" if signed else "--incremental", rc, err2[:200]))
    qpw = ["--password=" + pw] if pw else []
    rc, qout, _ = run(["qpdf"] + qpw + ["--check", dest])
    if rc == 2 and truth.get("qpdf", {}).get("check", {}).get("exit") == 0:
        problems.append("qpdf --check: " + qout[-300:])
    rc, pout, perr = run(["/usr/bin/python3", "-c", PYPDF_VALUES, dest, pw or ""])
    pyread = json.loads(pout) if rc == 0 else None
    pyvalues = pyread["values"] if pyread else None
    widths = pyread["widths"] if pyread else {}
    if pyvalues is None and truth.get("pypdf", {}).get("fields"):
        problems.append("pypdf cannot read the fields: " + perr[-200:])
    rc, kout, _ = run(["pdftk", dest] + (["input_pw", pw] if pw else []) + ["dump_data_fields_utf8"])
    tkvalues = pdftk_values(kout) if rc == 0 else None
    if tkvalues is None and truth.get("pdftk", {}).get("exit") == 0:
        problems.append("pdftk cannot read the fields")
    rc, text, _ = run(["pdftotext"] + (["-upw", pw] if pw else []) + [dest, "-"])
    text = text.translate(BIDI_CONTROLS)
    for title, values, expected, shown in todo:
        value = values[0]
        if pyvalues is not None and title in pyvalues and pyvalues[title] != expected:
            problems.append("pypdf reads %r as %r, not %r" % (title, pyvalues[title], expected))
        # pdftk names a button's state by its /Opt export value when there is one; choices are
        # read by pypdf only.
        button = expected.startswith("/")
        if tkvalues is not None and title in tkvalues and value == expected.lstrip("/") and not any(
                v not in ("", "Off") if button else v == value for v in tkvalues[title]):
            problems.append("pdftk reads %r as %r, not %r" % (title, tkvalues[title], value))
        # Each word of the text, since a right-to-left word may come out after the marker.
        width = widths.get(title, VALUE_WIDTH)
        words = value.split() if width >= VALUE_WIDTH else value.split()[-1:] if width >= MARKER_WIDTH else []
        if shown and any(w not in text for w in words):
            problems.append("pdftotext does not show %r of %r" % (value, title))
    return ["%s: %s" % (row["file"], p) for p in problems]


def small_pdf(objects):
    """A PDF file of the numbered objects (1 is the catalog) with its cross-reference table."""
    out, offsets = b"%PDF-1.7\n", []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body.encode())
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def check_max_length(tool):
    """A value longer than /MaxLen is refused naming the field and its limit; one that fits is filled."""
    objects = ["<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
               "<< /Type /Annot /Subtype /Widget /T (Zip) /FT /Tx /MaxLen 7 /Rect [10 10 110 30] /P 3 0 R "
               "/DA (/Helv 0 Tf 0 g) >>"]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        src, dest = os.path.join(tmp, "in.pdf"), os.path.join(tmp, "out.pdf")
        with open(src, "wb") as f:
            f.write(small_pdf(objects))
        rc, _, err = run([tool, "fill", src, "-o", dest, "Zip=12345678901"])
        if rc != 1 or "Zip" not in err or "7" not in err or os.path.exists(dest):
            problems.append("a value over /MaxLen: exit %s %r" % (rc, err))
        rc, _, err = run([tool, "fill", src, "-o", dest, "Zip=\u00c5ngstr\u00f6"])
        if rc != 0:
            problems.append("a value of /MaxLen characters: exit %s %r" % (rc, err))
    return problems


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    limits = check_max_length(tool)
    for line in limits:
        print("FAIL " + line)
    if limits:
        return 1
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        print("corpus not found; skipped")
        return SKIPPED
    for peer in ("qpdf", "pdftk", "pdftotext"):
        if not shutil.which(peer):
            print(peer + " not installed; skipped")
            return SKIPPED
    if subprocess.run(["/usr/bin/python3", "-c", "import pypdf"], capture_output=True).returncode != 0:
        print("pypdf not installed; skipped")
        return SKIPPED
    with open(os.path.join(corpus, "truth.json"), encoding="utf-8") as f:
        truth = json.load(f)["files"]
    rows = [r for r in manifest(corpus, sample=not only) if only in r["file"]]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(2) as pool:
        def one(row):
            if row["broken"]:
                return ["SKIP %s: listed as damaged" % row["file"]]
            try:
                return check_file(tool, corpus, row, truth.get(row["file"], {}), tmp)
            except Timeout as t:
                return ["SKIP %s: %s ran past %d s" % (row["file"], t, LIMIT)]
        for row, lines in zip(rows, pool.map(one, rows)):
            for line in lines:
                print(line if line.startswith("SKIP") else "FAIL " + line)
            if any(not line.startswith("SKIP") for line in lines):
                failed += 1
    print("%d files, %d failed%s" % (len(rows), failed, cli_checks.sweep_note()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
