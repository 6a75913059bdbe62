#!/usr/bin/python3
"""Runs the tessoran tool over the real-PDF corpus and checks what it writes.

Usage: check_cli_corpus.py TESSORAN CORPUS_DIR VALIDATE_SCRIPT [FILE_FILTER]

Exits 77 (skipped) when the corpus or the validation script is missing.

For every manifest row: "tessoran info" and "tessoran save" must end with exit 0, or 1 with a
one-line "tessoran: ..." message on stderr, within the time limit (never a crash, a hang or
another status); "info" must print its six keys, and "fields --json" a JSON array with one
object of the documented keys per field, as many as "info" counts. Every file "save" writes
is checked with
the shared validate_output.sh, compared with its input, with these exclusion rules:

- encrypted inputs: not validated, only run (the peers would need their passwords; the
  encryption commands have their own check, check_cli_security.py). Without the password,
  "save" refuses files whose encrypted object streams it cannot decrypt, and "fields" every
  file it cannot decrypt;
- every input qpdf opens (truth.json has its page count) must load and save, damaged ones
  through the repair ("repaired: yes"), and its output is compared with the input; where
  qpdf finds no page of a damaged input, the repair may find some (page-count not required);
- damaged inputs qpdf does not open either (manifest "load may fail"): the output is not
  compared with the input and qpdf warnings are accepted (-w); when the damage hides the
  page tree (info reports 0 pages), rendering page 1 cannot pass either and only the
  structural checks (qpdf-check, classic-xref) are required;
- a check a peer already fails on the input (truth.json): qpdf errors when qpdf --check
  reports errors for the input too; pypdf-fields and field-names when pypdf could not read
  the input's pages or fields; an input pypdf never finishes reading (truth.json: timeout)
  is not compared at all.

Also checks the usage rules (--help 0, wrong usage 2, missing or unwritable files 1).
Prints one FAIL line per problem and "N files, N failed"; exit status 1 on any failure.
Two files run at a time.
"""
import concurrent.futures
import json
import os
import sys
import tempfile

import cli_checks

LIMIT = 600  # seconds per run; the validation runs several peers, each limited to 120 s
STRUCTURAL = {"qpdf-check", "classic-xref"}
SKIPPED = 77  # ctest's SKIP_RETURN_CODE


def run(args):
    return cli_checks.run(args, LIMIT)


def manifest(corpus, sample=False):
    return [{"file": cols[0], "categories": cols[5].split(","), "broken": "load may fail" in cols[8],
             "encrypted": "encrypted" in cols[5].split(",")} for cols in cli_checks.manifest_columns(corpus, sample)]


def exit_ok(rc, err):
    """Exit 0, or 1 with exactly one 'tessoran: ' line on stderr."""
    if rc == 0:
        return None
    if rc == 1 and len(err.strip().splitlines()) == 1 and err.startswith("tessoran: "):
        return None
    return "exit %s, stderr %r" % (rc, err[:200])


FIELD_KEYS = ["index", "title", "type", "type_name", "value", "page", "sub_count", "sub_names", "alignment",
              "description", "max_length", "printable", "visible", "font", "size", "color", "tab_order", "flags",
              "options", "selected", "scripts_not_run", "keystroke_script", "calculate_script"]
TYPE_CHOICE = 5
TYPE_NAMES = ["Unknown", "Text", "Push button", "Check box", "Radio button", "Choice", "Signature"]


def check_fields(tool, path, count, encrypted):
    """'fields --json': a JSON array of count objects with exactly FIELD_KEYS, in order. An
    encrypted file it cannot decrypt without a password is refused instead."""
    rc, out, err = run([tool, "fields", "--json", path])
    if encrypted and rc == 1 and ("a password is needed" in err or "not supported" in err):
        return []
    bad = exit_ok(rc, err)
    if bad or rc != 0:
        return ["fields: " + (bad or "exit 1 after info opened the file")]
    try:
        records = json.loads(out)
    except ValueError as e:
        return ["fields: not JSON (%s)" % e]
    if not isinstance(records, list) or len(records) != count:
        return ["fields: %s records, info counts %d" % (len(records) if isinstance(records, list) else "no", count)]
    for i, r in enumerate(records, 1):
        if list(r) != FIELD_KEYS:
            return ["fields: record %d has keys %s" % (i, list(r))]
        options = r["sub_count"] if r["type"] == TYPE_CHOICE else 0
        if r["index"] != i or TYPE_NAMES[r["type"]] != r["type_name"] or len(r["color"]) != 3 \
                or len(r["sub_names"]) != r["sub_count"] or len(r["options"]) != options \
                or [o["export"] for o in r["options"]] != r["sub_names"][:options]:
            return ["fields: record %d inconsistent: %s" % (i, json.dumps(r)[:200])]
    return []


def check_file(tool, corpus, validate, truth, row, out_dir):
    name = row["file"]
    path = os.path.join(corpus, name)
    problems = []
    peer = truth.get(name, {})
    qpdf_pages = peer.get("qpdf", {}).get("npages")
    opens = isinstance(qpdf_pages, int)
    rc, out, err = run([tool, "info", path])
    bad = exit_ok(rc, err)
    if bad:
        return ["info: " + bad]
    if rc != 0 and opens:
        return ["info: qpdf opens it, but: " + err.strip()]
    pages = None
    repaired = False
    if rc == 0:
        info = dict(l.split(": ", 1) for l in out.splitlines() if ": " in l)
        repaired = info.get("repaired") == "yes"
        for key in ("version", "pages", "linearized", "repaired", "encryption", "fields"):
            if key not in info:
                problems.append("info: key %s missing" % key)
        pages = int(info.get("pages", "0") or 0)
        problems += check_fields(tool, path, int(info.get("fields", "0") or 0), row["encrypted"])
    saved = os.path.join(out_dir, name)
    rc, _, err = run([tool, "save", path, "-o", saved])
    bad = exit_ok(rc, err)
    if bad:
        return problems + ["save: " + bad]
    if rc != 0 and opens and not row["encrypted"]:
        return problems + ["save: qpdf opens it, but: " + err.strip()]
    if rc != 0:
        return problems
    if row["encrypted"]:
        return problems
    broken = row["broken"] and not opens
    args = [validate]
    # Without a page (a damaged page tree, qpdf finding none either) nothing can be rendered.
    structural_only = pages == 0
    if broken:
        args.append("-w")
    input_qpdf_errors = peer.get("qpdf", {}).get("check", {}).get("exit") == 2
    pypdf = peer.get("pypdf", {})
    input_pypdf_fails = any(k in pypdf for k in ("error", "fields_error", "pages_error"))
    args.append(saved)
    # An input pypdf never finishes reading is not handed to the comparison at all.
    if not broken and "timeout" not in str(pypdf.get("error", "")):
        args.append(path)
    rc, out, _ = run(["bash"] + args)
    if rc == "timeout":
        return problems + ["validate: timeout"]
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) < 2 or parts[0] != "FAIL":
            continue
        check, detail = parts[1], parts[2] if len(parts) > 2 else ""
        if structural_only and check not in STRUCTURAL:
            continue
        if check == "qpdf-check" and input_qpdf_errors and detail.startswith("exit 2"):
            continue
        if check == "page-count" and qpdf_pages == 0 and repaired:
            continue
        if check in ("pypdf-fields", "field-names") and input_pypdf_fails:
            continue
        problems.append("validate: " + line)
    return problems


def check_usage(tool, corpus, out_dir):
    rows = manifest(corpus)
    sample = os.path.join(corpus, rows[0]["file"])
    plain = os.path.join(corpus, next(r["file"] for r in rows if not r["encrypted"] and not r["broken"]))
    cases = [
        ("help", [tool, "--help"], 0),
        ("no command", [tool], 2),
        ("unknown command", [tool, "frobnicate"], 2),
        ("info without a file", [tool, "info"], 2),
        ("save without -o", [tool, "save", sample], 2),
        ("missing input", [tool, "info", os.path.join(out_dir, "missing.pdf")], 1),
        ("input is a folder", [tool, "info", out_dir], 1),
        ("unwritable output", [tool, "save", plain, "-o", os.path.join(out_dir, "no", "such", "x.pdf")], 1,
         "No such file or directory"),
        ("output name too long", [tool, "save", plain, "-o", os.path.join(out_dir, "n" * 300)], 1, "File name too long"),
        ("input not a PDF", [tool, "info", os.path.join(corpus, "manifest.tsv")], 1, "not a PDF file"),
    ]
    problems = []
    for label, args, want, *reason in cases:
        rc, _, err = run(args)
        if rc != want:
            problems.append("usage %s: exit %s, want %d" % (label, rc, want))
        elif want == 1 and exit_ok(rc, err):
            problems.append("usage %s: %s" % (label, exit_ok(rc, err)))
        elif reason and not err.strip().endswith(reason[0]):
            problems.append("usage %s: the message does not say why: %r" % (label, err.strip()))
    return problems


def main():
    tool, corpus, validate = sys.argv[1:4]
    for need in (os.path.join(corpus, "manifest.tsv"), validate):
        if not os.path.exists(need):
            print("%s not found; skipped" % need)
            return SKIPPED
    only = sys.argv[4] if len(sys.argv) > 4 else ""
    truth = json.load(open(os.path.join(corpus, "truth.json"), encoding="utf-8"))["files"]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="tessoran-cli-") as out_dir:
        for p in check_usage(tool, corpus, out_dir):
            failed += 1
            print("FAIL " + p)
        rows = [r for r in manifest(corpus, sample=not only) if only in r["file"]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = pool.map(lambda r: (r["file"], check_file(tool, corpus, validate, truth, r, out_dir)), rows)
            for name, problems in results:
                if problems:
                    failed += 1
                    print("FAIL %s: %s" % (name, "; ".join(problems)))
                try:
                    os.remove(os.path.join(out_dir, name))
                except OSError:
                    pass
    print("%d files, %d failed%s" % (len(rows), failed, cli_checks.sweep_note()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
