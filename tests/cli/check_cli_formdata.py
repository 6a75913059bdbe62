#!/usr/bin/python3
"""Form data in and out: "tessoran export", "tessoran fill --data" and "tessoran fill --batch".

Usage: check_cli_formdata.py TESSORAN SOURCE_DIR CORPUS_DIR

On the sample form and a small form written here (nested titles, a multiple-selection list,
text beyond Latin-1): every format round-trips (fill, export, fill an unfilled copy from the
export, export again: the same values); bad data and unknown titles write nothing; a batch
from a CSV table with quoted commas, quotes and line breaks writes one file per row with the
row's values, lists the failed rows and exits 1 when one failed. Standard format, keystroke
and calculation scripts: appearances show the formatted value, /V keeps the entered one,
totals follow, refused values write nothing. On a few corpus forms the round trip is checked
with pypdf's values, a few forms' own values out and in again, and a date format on one
(skipped when the corpus or pypdf is missing). XFDF refuses control characters XML cannot carry.
Prints one FAIL line per problem; exit status 1 on any failure.
"""
import json
import os
import subprocess
import sys
import tempfile

LIMIT = 120
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL " + what)


def run(args, stdin=None):
    r = subprocess.run(args, capture_output=True, timeout=LIMIT, input=stdin)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def pdf(objects):
    """A PDF file from object bodies numbered from 1 (object 1 the catalog)."""
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body.encode("latin-1") + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def nested_form():
    """person.name, person.city (text), colours (multiple-selection list), agree (check box)."""
    widget = "/Type /Annot /Subtype /Widget /P 3 0 R /Rect [%d 700 %d 720]"
    return pdf([
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R 9 0 R] "
        "/DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /T (person) /FT /Tx /Kids [6 0 R 7 0 R] >>",
        "<< /T (name) /Parent 5 0 R " + widget % (10, 200) + " >>",
        "<< /T (city) /Parent 5 0 R " + widget % (210, 400) + " >>",
        "<< /T (colours) /FT /Ch /Ff 2097152 /Opt [(red) (green) (blue)] " + widget % (410, 500) + " >>",
        "<< /T (agree) /FT /Btn " + widget % (510, 530) +
        " /AP << /N << /Yes 10 0 R /Off 10 0 R >> >> /AS /Off >>",
        "<< /Length 0 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n\nendstream",
    ])


def js(script):
    """A JavaScript action with the script as a PDF literal string."""
    return "<< /S /JavaScript /JS (%s) >>" % script.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def calc_form():
    """price (currency format, number keystroke), qty, total (SUM of both, in /CO, negative numbers
    in red parentheses), ssn
    (special format), note (a script the library does not run)."""
    widget = "/Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /DA (/Helv 10 Tf 0 g) /Rect [10 %d 300 %d]"
    def field(name, y, aa):
        return "<< /T (%s) %s /AA << %s >> >>" % (name, widget % (y, y + 20), aa)
    return pdf([
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /CO [7 0 R] "
        "/DR << /Font << /Helv 4 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        field("price", 700, "/F " + js('AFNumber_Format(2, 0, 0, 0, " \\u20AC", false);') +
              " /K " + js('AFNumber_Keystroke(2, 0, 0, 0, " \\u20AC", false);')),
        field("qty", 650, "/F " + js("AFNumber_Format(0, 0, 0, 0, \"\", true);")),
        field("total", 600, "/C " + js('AFSimple_Calculate("SUM", new Array ("price", "qty"));') +
              " /F " + js('AFNumber_Format(2, 0, 3, 0, "$", true);')),
        field("ssn", 550, "/F " + js("AFSpecial_Format(3);") + " /K " + js("AFSpecial_Keystroke(3);")),
        field("note", 500, "/V " + js("app.alert('checked');")),
    ])


def check_formats(tool, tmp):
    form = os.path.join(tmp, "calc.pdf")
    with open(form, "wb") as f:
        f.write(calc_form())
    out = os.path.join(tmp, "calc-filled.pdf")
    code, _, err = run([tool, "fill", form, "-o", out, "price=-1234.5", "qty=2", "ssn=123456789", "note=n"])
    check(code == 0, "formats: fill: %s" % err.strip())
    if code != 0:
        return
    got = json.loads(export(tool, out, "json"))
    check(got == {"price": "-1234.5", "qty": "2", "total": "-1232.5", "ssn": "123456789", "note": "n"},
          "formats: values kept as entered, total computed: %r" % got)
    code, text, err = run(["pdftotext", "-layout", out, "-"])
    if code == 0:
        for shown in ("-1,234.50 \u20ac", "($1,232.50)", "123-45-6789"):
            check(shown in text, "formats: %r not shown in %r" % (shown, text))
    # Only the total, negative under a red style, is drawn in red.
    code, qdf, _ = run(["qpdf", "--qdf", "--object-streams=disable", out, "-"])
    if code == 0:
        check(qdf.count("1 0 0 rg") == 1, "formats: %d red texts, not 1" % qdf.count("1 0 0 rg"))
    code, listing, _ = run([tool, "fields", form, "--json"])
    scripts = {f["title"]: f["scripts_not_run"] for f in json.loads(listing)} if code == 0 else {}
    check(scripts == {"price": [], "qty": [], "total": [], "ssn": [], "note": ["V"]}, "formats: scripts not run %r" % scripts)
    refused = os.path.join(tmp, "calc-refused.pdf")
    for assignment, reason in (("price=12a", "not a number"), ("ssn=1234", "not a social security number")):
        code, _, err = run([tool, "fill", form, "-o", refused, assignment])
        check(code == 1 and reason in err and not os.path.exists(refused), "formats: %s: exit %s, %r" % (assignment, code, err))


def export(tool, path, fmt):
    code, out, err = run([tool, "export", path, "--format", fmt, "-o", "-"])
    check(code == 0, "export %s %s: %s" % (fmt, path, err.strip()))
    return out


def round_trip(tool, tmp, form, values, tag):
    """Fills form with values (JSON), then each format out and into the unfilled form again."""
    data = os.path.join(tmp, tag + ".json")
    with open(data, "w", encoding="utf-8") as f:
        json.dump(values, f, ensure_ascii=False)
    filled = os.path.join(tmp, tag + "-filled.pdf")
    code, _, err = run([tool, "fill", form, "-o", filled, "--data", data])
    check(code == 0, "%s: fill --data: %s" % (tag, err.strip()))
    if code != 0:
        return None
    expected = json.loads(export(tool, filled, "json"))
    for title, value in values.items():
        check(expected.get(title) == value, "%s: %r exported as %r, filled with %r" % (tag, title, expected.get(title), value))
    for fmt in ("fdf", "xfdf", "json"):
        exported = os.path.join(tmp, "%s.%s" % (tag, fmt))
        code, _, err = run([tool, "export", filled, "-o", exported])
        check(code == 0, "%s: export to %s: %s" % (tag, fmt, err.strip()))
        again = os.path.join(tmp, "%s-%s.pdf" % (tag, fmt))
        code, _, err = run([tool, "fill", form, "-o", again, "--data", exported])
        check(code == 0, "%s: fill --data %s: %s" % (tag, fmt, err.strip()))
        if code == 0:
            got = json.loads(export(tool, again, "json"))
            check(got == expected, "%s: %s round trip gives %r, not %r" % (tag, fmt, got, expected))
    return filled


def check_refusals(tool, tmp, form):
    out = os.path.join(tmp, "refused.pdf")
    cases = [
        ("unknown.json", '{"Name": "x", "No such field": "y"}', "no field titled \"No such field\""),
        ("broken.json", '{"Name": ', "not JSON"),
        ("object.json", '{"Name": {"a": 1}}', "neither a string"),
        ("broken.xfdf", '<xfdf><fields><field name="Name">', "not XML"),
        ("other.xfdf", '<html/>', "not XFDF"),
        ("broken.fdf", "%PDF-1.4 nothing", "not FDF"),
        ("nofields.fdf", "%FDF-1.2\n1 0 obj << /Type /Catalog >> endobj", "not FDF"),
        ("state.json", '{"Subscribe": "Maybe"}', "no state"),
        ("data.txt", "Name=x", "unknown data format"),
    ]
    for name, text, message in cases:
        data = os.path.join(tmp, name)
        with open(data, "w", encoding="utf-8") as f:
            f.write(text)
        code, _, err = run([tool, "fill", form, "-o", out, "--data", data])
        check(code == 1 and message in err and not os.path.exists(out),
              "%s: exit %s, %r, output %s" % (name, code, err.strip(), os.path.exists(out)))
    code, _, err = run([tool, "fill", form, "-o", out, "--data", os.path.join(tmp, "unknown.json"), "--ignore-unknown"])
    check(code == 0 and "ignored \"No such field\"" in err, "--ignore-unknown: exit %s, %r" % (code, err.strip()))
    # Arguments replace the file's value.
    code, _, err = run([tool, "fill", form, "-o", out, "--data", os.path.join(tmp, "unknown.json"), "--ignore-unknown",
                        "Name=z"])
    check(code == 0 and json.loads(export(tool, out, "json"))["Name"] == "z", "TITLE=VALUE over --data: %s" % err.strip())


def check_fdf_import(tool, tmp, form):
    """An FDF file as other programs write it: /Kids hierarchy, UTF-16 text, references."""
    fdf = (b"%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [2 0 R << /T (colours) /V [(red) (blue)] >>"
           b" << /T (agree) /V /Yes >>] >> >>\nendobj\n"
           b"2 0 obj\n<< /T (person) /Kids [<< /T (name) /V <FEFF004A00F60072006700200141> >>"
           b" << /T <FEFF0063006900740079> /V (Bonn) >>] >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n")
    data = os.path.join(tmp, "others.fdf")
    with open(data, "wb") as f:
        f.write(fdf)
    out = os.path.join(tmp, "others.pdf")
    code, _, err = run([tool, "fill", form, "-o", out, "--data", data])
    check(code == 0, "FDF with /Kids: %s" % err.strip())
    if code == 0:
        got = json.loads(export(tool, out, "json"))
        want = {"person.name": "J\u00f6rg \u0141", "person.city": "Bonn", "colours": ["red", "blue"], "agree": "Yes"}
        check(got == want, "FDF with /Kids gives %r, not %r" % (got, want))


def check_batch(tool, tmp, form):
    folder = os.path.join(tmp, "batch")
    os.mkdir(folder)
    table = os.path.join(tmp, "table.csv")
    rows = [("a", "Smith, John", 'He said "hi"', "Yes"), ("b", "Line\nbreak", "", "Off"), ("c", "Bad", "", "Maybe"),
            ("a", "Same file", "", "Yes"), ("d", "\u00c9mile", "Z\u00fcrich", "")]
    with open(table, "w", encoding="utf-8", newline="") as f:
        f.write("\ufefffile,person.name,person.city,agree\r\n")
        for r in rows:
            f.write(",".join('"%s"' % c.replace('"', '""') if any(ch in c for ch in ',"\n') else c for c in r) + "\r\n")
    code, _, err = run([tool, "fill", form, "--batch", table, "-o", os.path.join(folder, "{file}.pdf"), "-j", "2"])
    check(code == 1, "batch with failed rows: exit %s" % code)
    check("row 3 (line 5)" in err and "no state" in err and "row 4" in err and "5 rows: 3 filled, 2 failed" in err,
          "batch report: %r" % err)
    check(sorted(os.listdir(folder)) == ["a.pdf", "b.pdf", "d.pdf"], "batch files: %r" % sorted(os.listdir(folder)))
    for name, r in (("a", rows[0]), ("b", rows[1]), ("d", rows[4])):
        path = os.path.join(folder, name + ".pdf")
        if os.path.exists(path):
            got = json.loads(export(tool, path, "json"))
            check(got["person.name"] == r[1] and got["person.city"] == (r[2] or None) and got["agree"] == (r[3] or None),
                  "batch row %s: %r" % (name, got))
    # A column that is no field and names no file writes nothing.
    with open(table, "w", encoding="utf-8") as f:
        f.write("file,nonsense\nx,1\n")
    code, _, err = run([tool, "fill", form, "--batch", table, "-o", os.path.join(folder, "{file}-2.pdf")])
    check(code == 1 and "nonsense" in err and not os.path.exists(os.path.join(folder, "x-2.pdf")),
          "batch unknown column: exit %s, %r" % (code, err.strip()))
    code, _, err = run([tool, "fill", form, "--batch", table, "-o", os.path.join(folder, "fixed.pdf")])
    check(code == 1 and "must name a column" in err, "batch pattern without a column: exit %s, %r" % (code, err.strip()))


def pypdf_values(source, path):
    code, out, _ = run(["/usr/bin/python3", os.path.join(source, "tests/app/read_form_values.py"), path])
    return dict(line.split("\t", 1) for line in out.splitlines() if "\t" in line) if code == 0 else None


def check_corpus_formats(tool, tmp, corpus):
    """A corpus form with a date format and keystroke script."""
    form = os.path.join(corpus, "pdflib-form_to_flatten.pdf")
    if not os.path.exists(form):
        return
    out = os.path.join(tmp, "corpus-date.pdf")
    code, _, err = run([tool, "fill", form, "-o", out, "Date8_af_date=2024-03-05"])
    check(code == 0, "corpus date: %s" % err.strip())
    code, text, _ = run(["pdftotext", "-layout", out, "-"])
    check(code != 0 or "03/05/2024" in text, "corpus date: not shown as 03/05/2024")
    check(json.loads(export(tool, out, "json")).get("Date8_af_date") == "2024-03-05", "corpus date: value not kept")
    code, _, err = run([tool, "fill", form, "-o", os.path.join(tmp, "corpus-date-2.pdf"), "Date8_af_date=13/45/2024"])
    check(code == 1 and "not a date" in err, "corpus date refused: exit %s, %r" % (code, err.strip()))
    # A corpus form whose total is AFSimple_Calculate("SUM", new Array ("value1", "value2")).
    form = os.path.join(corpus, "pdfjs-issue15096.pdf")
    if os.path.exists(form):
        out = os.path.join(tmp, "corpus-total.pdf")
        code, _, err = run([tool, "fill", form, "-o", out, "value1=1234.5", "value2=0.25"])
        check(code == 0, "corpus total: %s" % err.strip())
        got = json.loads(export(tool, out, "json")) if code == 0 else {}
        check(got.get("total") == "1234.75", "corpus total: %r" % got.get("total"))
        want = pypdf_values(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), out)
        check(want is None or want.get("total") == "1234.75", "corpus total: pypdf reads %r" % (want or {}).get("total"))


def check_corpus(tool, source, tmp, corpus):
    """A few corpus forms: new values in, every format out and into the unfilled form again,
    compared with pypdf."""
    names = ["itext-PdfAcroFormIntegrationTest-formWithSameFieldReferences.pdf",
             "derived-qpdfenc-rc4-40-field-types.pdf"]
    try:
        import pypdf  # noqa: F401
    except ImportError:
        print("skipped corpus forms: pypdf is missing")
        return
    for name in names + sorted(n for n in os.listdir(corpus) if n.startswith("pdfbox-") and n.endswith(".pdf"))[:3]:
        form = os.path.join(corpus, name)
        if not os.path.exists(form):
            continue
        code, out, _ = run([tool, "fields", form, "--json"])
        if code != 0:
            continue
        values = {}
        for f in json.loads(out):
            title = f["title"]
            if not title or title.endswith(".") or f["type"] not in (1, 3, 4, 5) or f["flags"] & 1:
                continue
            if f["type"] == 1:
                values[title] = "V\u00e4lue " + str(f["index"])
            elif f["type"] in (3, 4) and f["sub_names"]:
                values[title] = f["sub_names"][0]
            elif f["type"] == 5 and f["sub_names"]:
                values[title] = [f["sub_names"][-1]] if f["flags"] & (1 << 21) else f["sub_names"][-1]
        tag = "corpus-" + name[:-4]
        filled = round_trip(tool, tmp, form, values, tag)
        if filled:
            want = pypdf_values(source, filled)
            for fmt in ("fdf", "xfdf", "json"):
                got = pypdf_values(source, os.path.join(tmp, "%s-%s.pdf" % (tag, fmt)))
                check(got is not None and got == want, "%s: %s round trip, pypdf reads %r, not %r" % (name, fmt, got, want))


def check_corpus_own_values(tool, source, tmp, corpus):
    """Forms whose own values once did not survive their way out and in again: a radio group
    with a titled widget, a radio value its widgets have no state for, empty choices."""
    for name in ("qpdf-form-document-defaults.pdf", "pdfium-multiple_form_types.pdf", "qpdf-field-types.pdf",
                 "pdfium-listbox_form.pdf"):
        form = os.path.join(corpus, name)
        if not os.path.exists(form):
            continue
        want = pypdf_values(source, form)
        for fmt in ("fdf", "xfdf", "json"):
            data = os.path.join(tmp, "own-%s.%s" % (name, fmt))
            again = data + ".pdf"
            code, _, err = run([tool, "export", form, "-o", data])
            if code == 0:
                code, _, err = run([tool, "fill", form, "-o", again, "--data", data])
            check(code == 0, "%s: own values through %s: %s" % (name, fmt, err.strip()))
            if code == 0 and want is not None:
                got = pypdf_values(source, again)
                check(got == want, "%s: own values through %s, pypdf reads %r, not %r" % (name, fmt, got, want))


def check_xfdf_control_characters(tool, tmp, form):
    """XML cannot carry most control characters: the export says so and writes nothing."""
    filled = os.path.join(tmp, "control.pdf")
    code, _, err = run([tool, "fill", form, "-o", filled, "Name=a\x01b"])
    check(code == 0, "control character: fill: %s" % err.strip())
    out = os.path.join(tmp, "control.xfdf")
    code, _, err = run([tool, "export", filled, "-o", out])
    check(code == 1 and "U+0001" in err and not os.path.exists(out),
          "control character in XFDF: exit %s, %r, written %s" % (code, err.strip(), os.path.exists(out)))
    code, text, _ = run([tool, "export", filled, "--format", "json", "-o", "-"])
    check(code == 0 and json.loads(text)["Name"] == "a\x01b", "control character in JSON: exit %s" % code)


def main():
    tool, source, corpus = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        sample = os.path.join(source, "samples/form.pdf")
        round_trip(tool, tmp, sample, {"Name": "\u03a9mega \u201cq\u201d (p) \\ b", "Address": "l1\nl2", "Subscribe": "Off",
                                       "Size": "Large", "Note": "Gr\u00f6\u00dfe \u20ac"}, "sample")
        check_refusals(tool, tmp, sample)
        check_xfdf_control_characters(tool, tmp, sample)
        nested = os.path.join(tmp, "nested.pdf")
        with open(nested, "wb") as f:
            f.write(nested_form())
        round_trip(tool, tmp, nested, {"person.name": "Ann", "person.city": "\u6771\u4eac", "colours": ["green", "blue"],
                                       "agree": "Yes"}, "nested")
        check_fdf_import(tool, tmp, nested)
        check_batch(tool, tmp, nested)
        check_formats(tool, tmp)
        if os.path.isdir(corpus):
            check_corpus(tool, source, tmp, corpus)
            check_corpus_formats(tool, tmp, corpus)
            check_corpus_own_values(tool, source, tmp, corpus)
        else:
            print("skipped corpus forms: no corpus at " + corpus)
    print("%d failed checks" % len(failures))
    return 1 if failures else 0


sys.exit(main())
