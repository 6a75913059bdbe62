#!/usr/bin/python3
"""Form data over every form of the corpus, checked with pypdf's values.

Usage: formdata_corpus.py TESSORAN CORPUS_DIR [roundtrip|pdftk|both] [NAME_FILTER]

roundtrip: for every file with fields, (a) the form as it is: exported to FDF, XFDF and JSON
and each imported into the form again gives the values pypdf reads in the form; (b) the form
filled with new values (text, states, options): each export imported into the unfilled form
gives the values pypdf reads in the filled one.

pdftk: "pdftk FORM generate_fdf", with new values written into that FDF, imported by
"tessoran fill --data" gives the values pypdf reads after "pdftk FORM fill_form FDF" of the
same file. Forms pdftk cannot read (or hangs on) are counted, not compared.

Prints one line per problem and the figures at the end; exit status 1 when a comparison failed.
Every peer run has a time limit (pypdf and pdftk hang on some files).
"""
import json
import os
import re
import subprocess
import sys
import tempfile

LIMIT = 60

PYPDF_READ = r"""
import json, signal, sys
signal.alarm(%d)
import pypdf
out = {}
password = sys.argv[1]
for path in sys.argv[2:]:
    try:
        reader = pypdf.PdfReader(path, strict=False)
        if reader.is_encrypted and not reader.decrypt(password):
            out[path] = None
            continue
        out[path] = {name: (None if f.get("/V") is None else str(f.get("/V")))
                     for name, f in (reader.get_fields() or {}).items()}
    except Exception as e:
        out[path] = "error: %%s" %% e
print(json.dumps(out))
""" % (LIMIT * 2)


def run(args, limit=LIMIT):
    try:
        r = subprocess.run(args, capture_output=True, timeout=limit)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, "", "timed out"


def pypdf_values(paths, password):
    """{path: {title: value}} as pypdf reads them (None when it cannot open one)."""
    code, out, err = run(["/usr/bin/python3", "-c", PYPDF_READ, password] + paths, LIMIT * 2 + 10)
    if code != 0:
        return {p: None for p in paths}
    return json.loads(out)


def passwords(corpus):
    """File name to the password that opens it fully (owner first)."""
    found = {}
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(header, line.rstrip("\n").split("\t")))
            given = dict(p.split("=", 1) for p in row.get("passwords", "").split(";") if "=" in p)
            if "owner" in given or "user" in given:
                found[row["file"]] = given.get("owner") or given.get("user", "")
    return found


def fields_of(tool, form, password):
    args = [tool, "fields", form, "--json"] + (["--password", password] if password else [])
    code, out, _ = run(args)
    if code != 0:
        return None
    try:
        return json.loads(out)
    except ValueError:
        return None


def fillable(f):
    return f["title"] and not f["title"].endswith(".") and f["type"] in (1, 3, 4, 5) and not f["flags"] & 1 \
        and not f.get("calculate_script")


def new_value(f):
    """A value the field takes (None to leave it): text with a character beyond ASCII, the last
    state or option."""
    if f["type"] == 1:
        keystroke = f.get("keystroke_script") or ""
        if "AFNumber" in keystroke or "AFPercent" in keystroke:
            text = "12.5"
        elif keystroke:
            return None
        else:
            text = "V\u00e4lue %d" % f["index"]
        if f["max_length"] > 0:
            text = text[:f["max_length"]]
        return text
    if f["type"] in (3, 4) and f["sub_names"]:
        return f["sub_names"][-1]
    if f["type"] == 5 and f["options"]:
        choice = f["options"][-1]["export"]
        return [choice] if f["flags"] & (1 << 21) else choice
    return None


def differences(got, want):
    if not isinstance(got, dict):
        return ["pypdf reads no fields: %s" % got]
    keys = sorted(set(got or {}) | set(want or {}))
    return ["%s: %r, not %r" % (k, (got or {}).get(k), (want or {}).get(k)) for k in keys
            if (got or {}).get(k) != (want or {}).get(k)][:4]


class Tally:
    def __init__(self):
        self.counts = {}
        self.problems = []

    def add(self, what, ok, detail=""):
        passed, total = self.counts.get(what, (0, 0))
        self.counts[what] = (passed + (1 if ok else 0), total + 1)
        if not ok:
            self.problems.append("%s: %s" % (what, detail))
            print("FAIL %s: %s" % (what, detail), flush=True)


def with_password(args, password):
    return args + (["--password", password] if password else [])


def round_trip(tool, tmp, name, form, password, fields, tally):
    tag = os.path.join(tmp, re.sub(r"[^A-Za-z0-9]", "_", name)[:60])
    # (a) The form's own values out and in again.
    outputs = {}
    for fmt in ("fdf", "xfdf", "json"):
        data = "%s-own.%s" % (tag, fmt)
        code, _, err = run(with_password([tool, "export", form, "-o", data], password))
        if code != 0 and "XML cannot carry" in err:
            tally.add("xfdf refused (control characters)", True)
            continue
        if code != 0:
            tally.add("own values " + fmt, False, "%s: export: %s" % (name, err.strip()))
            continue
        again = "%s-own-%s.pdf" % (tag, fmt)
        code, _, err = run(with_password([tool, "fill", form, "-o", again, "--data", data], password))
        if code != 0:
            tally.add("own values " + fmt, False, "%s: fill --data: %s" % (name, err.strip()))
            continue
        outputs[fmt] = again
    # (b) New values in, then out and into the unfilled form.
    # Fields with fields below them hold no value a person fills.
    parents = {f["title"].rsplit(".", 1)[0] for f in fields if "." in f["title"]}
    values = {f["title"]: v for f in fields if fillable(f) and f["title"] not in parents
              for v in [new_value(f)] if v is not None}
    filled = None
    if values:
        data = tag + "-new.json"
        with open(data, "w", encoding="utf-8") as f:
            json.dump(values, f, ensure_ascii=False)
        filled = tag + "-filled.pdf"
        code, _, err = run(with_password([tool, "fill", form, "-o", filled, "--data", data], password))
        if code != 0:
            tally.add("fill new values", False, "%s: %s" % (name, err.strip()))
            filled = None
        else:
            tally.add("fill new values", True)
    new_outputs = {}
    if filled:
        for fmt in ("fdf", "xfdf", "json"):
            data = "%s-new.%s" % (tag, fmt)
            code, _, err = run(with_password([tool, "export", filled, "-o", data], password))
            if code != 0 and "XML cannot carry" in err:
                tally.add("xfdf refused (control characters)", True)
                continue
            if code != 0:
                tally.add("new values " + fmt, False, "%s: export: %s" % (name, err.strip()))
                continue
            again = "%s-new-%s.pdf" % (tag, fmt)
            code, _, err = run(with_password([tool, "fill", form, "-o", again, "--data", data], password))
            if code != 0:
                tally.add("new values " + fmt, False, "%s: fill --data: %s" % (name, err.strip()))
                continue
            new_outputs[fmt] = again
    paths = [form] + list(outputs.values()) + ([filled] if filled else []) + list(new_outputs.values())
    read = pypdf_values(paths, password)
    if not isinstance(read.get(form), dict) or not read[form]:
        # pypdf's own failure: nothing to compare with.
        tally.add("pypdf cannot read the form", True)
        print("skipped %s: pypdf: %s" % (name, read.get(form)), flush=True)
        return
    for fmt, path in outputs.items():
        diff = differences(read.get(path), read[form])
        tally.add("own values " + fmt, not diff, "%s: %s" % (name, "; ".join(diff)))
    for fmt, path in new_outputs.items():
        diff = differences(read.get(path), read.get(filled))
        tally.add("new values " + fmt, not diff, "%s: %s" % (name, "; ".join(diff)))


# pdftk's generate_fdf output: literal strings, names, arrays, /T and /V keys.
def literal(data, i):
    """(bytes, end) of the literal string starting at data[i] == '('."""
    depth, out, i = 0, bytearray(), i
    while i < len(data):
        c = data[i]
        if c == 0x5C:  # backslash
            n = data[i + 1:i + 2]
            escapes = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"b": b"\b", b"f": b"\f"}
            if n in escapes:
                out += escapes[n]
                i += 2
            elif n.isdigit():
                m = re.match(rb"[0-7]{1,3}", data[i + 1:i + 4])
                out.append(int(m.group(0), 8) & 0xFF)
                i += 1 + len(m.group(0))
            elif n in (b"\r", b"\n"):
                i += 2
            else:
                out += n
                i += 2
            continue
        if c == 0x28:
            depth += 1
            if depth > 1:
                out.append(c)
        elif c == 0x29:
            depth -= 1
            if depth == 0:
                return bytes(out), i + 1
            out.append(c)
        else:
            out.append(c)
        i += 1
    raise ValueError("unterminated string")


def text_of(raw):
    if raw.startswith(b"\xfe\xff"):
        return raw[2:].decode("utf-16-be", "replace")
    return raw.decode("latin-1")


def value_end(data, i):
    """End of the value object starting at data[i] (string, name, array)."""
    c = data[i:i + 1]
    if c == b"(":
        return literal(data, i)[1]
    if c == b"/":
        m = re.match(rb"/[^\s/\[\]()<>]*", data[i:])
        return i + len(m.group(0))
    if c == b"<":
        return data.index(b">", i) + 1
    if c == b"[":
        depth = 0
        while True:
            if data[i:i + 1] == b"(":
                i = literal(data, i)[1]
                continue
            if data[i:i + 1] == b"[":
                depth += 1
            elif data[i:i + 1] == b"]":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
    m = re.match(rb"[^\s/\[\]()<>]+", data[i:])
    return i + len(m.group(0))


def fdf_slots(data):
    """[(full title, start, end)] of every /V value in a generate_fdf file."""
    slots, stack, i = [], [], 0
    while i < len(data):
        if data.startswith(b"<<", i):
            stack.append(None)
            i += 2
        elif data.startswith(b">>", i):
            if stack:
                stack.pop()
            i += 2
        elif data[i:i + 1] == b"(":
            i = literal(data, i)[1]
        elif re.match(rb"/T\s*\(", data[i:i + 8]):
            start = data.index(b"(", i)
            raw, i = literal(data, start)
            if stack:
                stack[-1] = text_of(raw)
        elif re.match(rb"/V[\s(/<\[]", data[i:i + 3]):
            start = i + 2
            while data[start:start + 1].isspace():
                start += 1
            end = value_end(data, start)
            slots.append((".".join(n for n in stack if n is not None), start, end))
            i = end
        else:
            i += 1
    return slots


def pdf_text(text):
    return b"<FEFF" + text.encode("utf-16-be").hex().upper().encode() + b">"


def pdf_value(f, value):
    if f["type"] in (3, 4):
        return b"/" + "".join(c if c.isalnum() else "#%02X" % ord(c) for c in value).encode("latin-1", "replace")
    if isinstance(value, list):
        return b"[" + b" ".join(pdf_text(v) for v in value) + b"]"
    return pdf_text(value)


def plain(values):
    """pypdf's values with what pdftk writes differently for the same value: a choice as an
    array of one item (a text string is the usual form, ISO 32000-1, 12.7.4.4), no value as an
    empty string or an empty name where the form had none."""
    if not isinstance(values, dict):
        return values
    out = {}
    for k, v in values.items():
        m = re.fullmatch(r"\['([^']*)'\]", v or "")
        v = m.group(1) if m else v
        out[k] = None if v in ("", "/") else v
    return out


def pdftk_compare(tool, tmp, name, form, password, fields, tally):
    tag = os.path.join(tmp, re.sub(r"[^A-Za-z0-9]", "_", name)[:60])
    pw = ["input_pw", password] if password else []
    fdf = tag + "-pdftk.fdf"
    code, _, err = run(["pdftk", form] + pw + ["generate_fdf", "output", fdf], 30)
    if code != 0 or not os.path.exists(fdf):
        tally.add("pdftk generate_fdf fails", True)
        print("skipped %s: pdftk generate_fdf: %s" % (name, err.strip().splitlines()[:1] if err.strip() else code), flush=True)
        return
    tally.add("pdftk generate_fdf", True)
    with open(fdf, "rb") as f:
        data = f.read()
    by_title = {f["title"]: f for f in fields if fillable(f)}
    out, last, filled = bytearray(), 0, 0
    for title, start, end in fdf_slots(data):
        f = by_title.get(title)
        value = new_value(f) if f else None
        if value is None:
            continue
        if isinstance(value, list):
            value = value[0]  # pdftk's fill_form sets one string
        out += data[last:start] + pdf_value(f, value)
        last = end
        filled += 1
    out += data[last:]
    if not filled:
        return
    with open(fdf, "wb") as f:
        f.write(bytes(out))
    theirs, ours = tag + "-pdftk.pdf", tag + "-ours.pdf"
    code, _, err = run(["pdftk", form] + pw + ["fill_form", fdf, "output", theirs], 30)
    if code != 0:
        # pdftk's own failure (an exception, or a time-out): nothing to compare with.
        tally.add("pdftk fill_form fails", True)
        print("skipped %s: pdftk fill_form: %s" % (name, err.strip().splitlines()[:1] if err.strip() else code), flush=True)
        return
    # pdftk also lists what this tool does not take for a field (a titled widget of a radio
    # group, a field reached only through a widget's /Parent): such titles are skipped, counted.
    code, _, err = run(with_password([tool, "fill", form, "-o", ours, "--data", fdf, "--ignore-unknown"], password))
    if code != 0:
        tally.add("tessoran fill --data pdftk FDF", False, "%s: %s" % (name, err.strip()))
        return
    if "ignored" in err:
        tally.add("pdftk FDF names unknown titles", True)
        print("note %s: %s" % (name, err.strip().splitlines()[0]), flush=True)
    read = pypdf_values([theirs, ours], password)
    diff = differences(plain(read.get(ours)), plain(read.get(theirs)))
    tally.add("tessoran fill --data pdftk FDF", not diff, "%s: %s" % (name, "; ".join(diff)))


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    mode = sys.argv[3] if len(sys.argv) > 3 else "both"
    only = sys.argv[4] if len(sys.argv) > 4 else ""
    secrets = passwords(corpus)
    tally = Tally()
    forms = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(os.listdir(corpus)):
            if not name.endswith(".pdf") or only not in name:
                continue
            form = os.path.join(corpus, name)
            password = secrets.get(name, "")
            fields = fields_of(tool, form, password)
            if not fields or not any(fillable(f) for f in fields):
                continue
            forms += 1
            if mode in ("roundtrip", "both"):
                round_trip(tool, tmp, name, form, password, fields, tally)
            if mode in ("pdftk", "both"):
                pdftk_compare(tool, tmp, name, form, password, fields, tally)
            for leftover in os.listdir(tmp):
                os.remove(os.path.join(tmp, leftover))
    print("%d forms" % forms)
    for what, (passed, total) in sorted(tally.counts.items()):
        print("%-34s %4d of %4d" % (what, passed, total))
    return 1 if tally.problems else 0


sys.exit(main())
