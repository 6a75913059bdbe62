#!/usr/bin/python3
"""Compares what pypdf reads from pairs of PDF files: every field's value and every widget's
state, for the window's round-trip test.

Usage: compare_form_values.py LIST 2>/dev/null   (pypdf warns on stderr)

LIST has one pair a line: ORIGINAL, a tab, SAVED, a tab, PASSWORD (may be empty). Prints one
line per difference ("ORIGINAL: what differs") and nothing else; a pair pypdf cannot read in
the original, or reads for longer than LIMIT seconds (pypdf loops on some damaged files), is not
compared.
"""
import json
import os
import select
import signal
import sys

LIMIT = 20  # seconds for reading one file

import pypdf  # noqa: E402  (once, before the reads fork)


def read(path, password):
    """{field name: /V as text} and [(widget name, /AS as text)] in page order, read in a child
    process that is killed after LIMIT seconds: pypdf loops on some damaged files and catches
    the exceptions an alarm would raise."""
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(r)
        try:
            result = {"ok": read_fields(path, password)}
        except Exception as e:  # noqa: BLE001  (pypdf raises many kinds)
            result = {"error": str(e)}
        data = json.dumps(result).encode()
        for i in range(0, len(data), 65536):
            os.write(w, data[i:i + 65536])
        os._exit(0)
    os.close(w)
    chunks = []
    try:
        while True:
            ready, _, _ = select.select([r], [], [], LIMIT)
            if not ready:
                os.kill(pid, signal.SIGKILL)
                raise TimeoutError("pypdf ran past %d s" % LIMIT)
            chunk = os.read(r, 65536)
            if not chunk:
                break
            chunks.append(chunk)
    finally:
        os.close(r)
        os.waitpid(pid, 0)
    result = json.loads(b"".join(chunks) or b"{}")
    if "ok" not in result:
        raise ValueError(result.get("error", "pypdf stopped"))
    values, states = result["ok"]
    return values, [tuple(s) for s in states]


def read_fields(path, password):
    reader = pypdf.PdfReader(path, strict=False)
    if reader.is_encrypted and not reader.decrypt(password):
        raise ValueError("password refused")
    # A dictionary value (a signature) prints with the reader's object identities: left out.
    values = {name: str(f.get("/V")) for name, f in (reader.get_fields() or {}).items() if not isinstance(f.get("/V"), dict)}
    states = []
    for page in reader.pages:
        annots = page.get("/Annots")
        for a in (annots.get_object() if annots is not None else []):
            a = a.get_object()
            if a.get("/Subtype") == "/Widget":
                states.append((str(a.get("/T")), str(a.get("/AS"))))
    return values, states


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        pairs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for original, saved, password in pairs:
        try:
            before = read(original, password)
        except Exception:  # pypdf fails on some damaged originals: nothing to compare with
            continue
        try:
            after = read(saved, password)
        except Exception as e:
            print("%s: pypdf cannot read the saved file (%s)" % (original, e))
            continue
        for name, value in before[0].items():
            if after[0].get(name) != value:
                print("%s: %r is %r, was %r" % (original, name, after[0].get(name), value))
        if after[1] != before[1]:
            print("%s: widget states %r, were %r" % (original, after[1][:5], before[1][:5]))
    return 0


sys.exit(main())
