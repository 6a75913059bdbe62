#!/usr/bin/python3
"""Checks PDFs the library wrote from corpus files against the peers' view of the inputs.

Usage: check_saved.py CORPUS_DIR LIST_FILE

LIST_FILE has one line per saved file: "INPUT_NAME<TAB>OUTPUT_PATH<TAB>KIND", KIND "sound" for
inputs qpdf opens (damaged ones included: the library repairs them), "broken" for the others.
For a sound input, qpdf --check must report no errors (exit 0, or 3 when qpdf warns about the
input too, or 2 when it finds errors in the input too), the page count must match truth.json's qpdf count for the input (where qpdf found
pages at all), and pypdf must find the same set of field names as truth.json records for the
input (when pypdf could read the input). For a broken input the output must not check worse
than the input did; its pages and fields are not compared. Every peer run has a time
limit. Prints one FAIL line per problem and ends with "N passed, N failed"; exit status 1 on
any failure.
"""
import json
import os
import signal
import subprocess
import sys

LIMIT = 60  # seconds per peer run


def qpdf(*args):
    try:
        r = subprocess.run(["qpdf", *args], capture_output=True, text=True, timeout=LIMIT)
        return r.returncode, r.stdout, r.stderr
    except subprocess.TimeoutExpired:
        return 124, "", "timeout"


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout()


def pypdf_field_names(path):
    import pypdf
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(LIMIT)
    try:
        reader = pypdf.PdfReader(path, strict=False)
        return sorted((reader.get_fields() or {}).keys())
    finally:
        signal.alarm(0)


def main():
    corpus, listing = sys.argv[1], sys.argv[2]
    truth = json.load(open(os.path.join(corpus, "truth.json"), encoding="utf-8"))["files"]
    passed = failed = 0
    for line in open(listing, encoding="utf-8"):
        name, out, kind = line.rstrip("\n").split("\t")
        t = truth.get(name, {})
        problems = []
        rc, _, err = qpdf("--check", out)
        input_rc = t.get("qpdf", {}).get("check", {}).get("exit")
        if kind == "sound":
            # Errors qpdf finds in the input too (a page tree that loops, a broken stream) stay.
            bad = (rc not in (0, 3) and not (rc == 2 and input_rc == 2)) or (rc == 3 and input_rc not in (3, 2))
        else:
            bad = rc not in (0, 3) and not (rc == 2 and input_rc == 2)
        if bad:
            problems.append("qpdf --check exit %d (input %s): %s" % (rc, input_rc, err.strip().splitlines()[-1:] if err else ""))
        want_pages = t.get("qpdf", {}).get("npages") if kind == "sound" else None
        # Where qpdf finds no page of a damaged file, the repair may find some.
        if want_pages:
            rc, pages, _ = qpdf("--show-npages", out)
            if pages.strip() != str(want_pages):
                problems.append("pages %s, input %s" % (pages.strip() or "unreadable", want_pages))
        peer = t.get("pypdf", {})
        fields = peer.get("fields") if kind == "sound" and "error" not in peer and "pages_error" not in peer else None
        if fields is not None:
            want = sorted({f["name"] for f in fields})
            try:
                got = sorted(set(pypdf_field_names(out)))
            except Exception as e:  # any failure of the peer on our output is a failure
                got = ["<pypdf: %s>" % type(e).__name__]
            if got != want:
                missing = [n for n in want if n not in got][:3]
                added = [n for n in got if n not in want][:3]
                problems.append("fields missing %s added %s" % (missing, added))
        if problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
