#!/usr/bin/python3
"""Compares "tessoran fields --json" with pypdf's fields (truth.json) for every corpus form.

Usage: check_cli_fields_truth.py TESSORAN CORPUS_DIR [FILE_FILTER]

Exits 77 (skipped) when the corpus is missing.

For every form pypdf could read (truth.json has its fields) and the library can decrypt (the
tool's info says "encryption: none" or "handled"; the password from the manifest is given):
every field name pypdf lists must be the title of a listed field, and its value must be the
value pypdf read, character for character. Where the peers read a file wrongly or name fields
by another rule, the expected value is taken as a correct reader has it:

- pypdf 3.4.1 does not know the PDF 2.0 UTF-8 mark (EF BB BF) and shows such a text string (a
  value or a name) as PDFDocEncoding ("ï»¿..."); the expected text is what the bytes say in
  UTF-8;
- pypdf names a field by its /TM (mapping name) when it has one; such names are not titles;
- the widgets of a check box or radio group are reached through its sub names, not listed as
  fields, also when they carry a /T of their own; pypdf lists those as fields;
- a button's value is pypdf's name without its slash; a multiple selection (a list in pypdf) is
  the field's "selected" list; a dictionary value (a signature, or a stream given as a value)
  is not compared.
Prints one FAIL line per form that differs and "N forms compared, N differ"; exit status 1
when any differs.
"""
import ast
import json
import os
import subprocess
import sys

import cli_checks

LIMIT = 120
SKIPPED = 77
# pypdf shows the bytes EF BB BF, read as PDFDocEncoding, as these three characters.
MISREAD_UTF8_MARK = "\u00ef\u00bb\u00bf"


def pdfdoc_bytes(text):
    """The PDFDocEncoding bytes of text that pypdf decoded from them (Latin-1 where they agree)."""
    table = {ord(c): b for b, c in enumerate("\u2022\u2020\u2021\u2026\u2014\u2013\u0192\u2044\u2039\u203a\u2212"
                                             "\u2030\u201e\u201c\u201d\u2018\u2019\u201a\u2122\ufb01\ufb02\u0141"
                                             "\u0152\u0160\u0178\u017d\u0131\u0142\u0153\u0161\u017e", 0x80)}
    return bytes(table.get(ord(c), ord(c)) for c in text)


def expected_text(value):
    if value.startswith(MISREAD_UTF8_MARK):
        try:
            return pdfdoc_bytes(value[len(MISREAD_UTF8_MARK):]).decode("utf-8")
        except (UnicodeDecodeError, ValueError):
            return value
    return value


def full_names(nodes):
    """Full names built from /T, and the names of titled kids of button fields."""
    by_ref = {n["ref"]: n for n in nodes}
    names, button_kids = set(), set()

    def name(node, depth=0):
        if node is None or depth > 64:
            return None
        parent = by_ref.get(node.get("parent"))
        own = node.get("T")
        above = name(parent, depth + 1) if parent else None
        if own is None:
            return above
        return own if above is None else above + "." + own

    for n in nodes:
        full = name(n)
        if full is None:
            continue
        names.add(full)
        parent = by_ref.get(n.get("parent"))
        if parent and parent.get("FT") == "/Btn" and not (parent.get("Ff") or 0) & (1 << 16) and n.get("T"):
            button_kids.add(full)
    return names, button_kids


def compare(records, pypdf_fields, nodes):
    by_title = {}
    for r in records:
        by_title.setdefault(r["title"], []).append(r)
    names, button_kids = full_names(nodes)
    uses_tm = any("/TM" in n.get("own_keys", []) for n in nodes)
    problems = []
    for f in pypdf_fields:
        name, value = f["name"], f.get("V")
        if name in button_kids or (uses_tm and name not in names):
            continue
        found = by_title.get(expected_text(name))
        if not found:
            problems.append("no field titled %r" % name)
            continue
        if isinstance(value, str) and value.startswith("{"):
            continue
        if value is None:
            want, key = "", "value"
        elif isinstance(value, str) and value.startswith("[") and f.get("FT") == "/Ch":
            want, key = ast.literal_eval(value), "selected"
        elif isinstance(value, str) and value.startswith("/") and f.get("FT") == "/Btn":
            want, key = value[1:], "value"
        else:
            want, key = expected_text(str(value)), "value"
        if not any(r.get(key) == want for r in found):
            problems.append("%r: %r, not %r" % (name, found[0].get(key), want))
    return problems


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        print("corpus not found; skipped")
        return SKIPPED
    with open(os.path.join(corpus, "truth.json"), encoding="utf-8") as f:
        truth = json.load(f)["files"]
    compared = differ = 0
    for cols in cli_checks.manifest_columns(corpus):
        name = cols[0]
        peer = truth.get(name, {})
        fields = peer.get("pypdf", {}).get("fields")
        if "form" not in cols[5].split(",") or only not in name or not fields:
            continue
        passwords = dict(p.split("=", 1) for p in cols[7].split(";") if "=" in p)
        pw = ["--password", passwords["user"]] if passwords.get("user") else []
        path = os.path.join(corpus, name)
        rc, info, _ = cli_checks.run([tool, "info", path] + pw, LIMIT)
        if rc != 0 or not any(line in info.splitlines() for line in ("encryption: none", "encryption: handled")):
            continue
        rc, out, err = cli_checks.run([tool, "fields", "--json", path] + pw, LIMIT)
        compared += 1
        problems = ["fields exit %s %r" % (rc, err[:200])] if rc != 0 else \
            compare(json.loads(out), fields, peer.get("field_tree", {}).get("nodes", []))
        if problems:
            differ += 1
            print("FAIL %s: %s" % (name, "; ".join(problems[:5])))
    print("%d forms compared, %d differ" % (compared, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
