#!/usr/bin/python3
"""Compares "tessoran outlines --json" and "tessoran labels" with pypdf over the corpus.

Usage: check_cli_outlines.py TESSORAN CORPUS_DIR [--quick] [FILE_FILTER]

Exits 77 (skipped) when the corpus is missing. Every file runs the tool with a 60-second limit
(a crash or a timeout fails); files pypdf reads within its limit and that have outline items
or page labels are compared: titles, levels and target pages of the outline items, and the
label of every page.

Starting pypdf once per file is what makes the full sweep take minutes. With --quick (the test
run) pypdf only reads the files where the tool finds outline items or labels other than page
numbers, or whose manifest line speaks of them; the full sweep also catches items the tool
misses on other files.

pypdf 3.4.1 does not follow the /Kids of a page-labels tree (it falls back to decimal numbers)
and writes letters in bijective base 26 (AA, AB, ...) where ISO 32000-1, 12.4.2 has AA, BB; no
corpus file has either, so both are compared as they are.

Prints one FAIL line per file that differs and a summary; exit status 1 when any differs.
"""
import json
import os
import subprocess
import sys

import cli_checks

LIMIT = 60
PEER_LIMIT = 60
SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))


def peer(path, password):
    args = [sys.executable, os.path.join(HERE, "pypdf_outlines.py"), path] + ([password] if password else [])
    status, out, _ = cli_checks.run(args, PEER_LIMIT)
    if status != 0:
        return None
    try:
        return json.loads(out)
    except ValueError:
        return None


def interesting(cols, outlines, labels):
    """Whether the quick run compares this file with pypdf."""
    if json.loads(outlines):
        return True
    if any(line != str(i + 1) for i, line in enumerate(labels.split("\n")[:-1])):
        return True
    text = " ".join(cols).lower()
    return any(word in text for word in ("outline", "label", "bookmark", "dest"))


def main():
    args = sys.argv[1:]
    quick = "--quick" in args
    args = [a for a in args if a != "--quick"]
    tool, corpus = args[0], args[1]
    only = args[2] if len(args) > 2 else ""
    if not os.path.isdir(corpus):
        print("corpus missing, skipped")
        return SKIPPED
    # Without pypdf every peer run fails and nothing would be compared.
    if cli_checks.run([sys.executable, "-c", "import pypdf"], PEER_LIMIT)[0] != 0:
        print(f"pypdf is not installed for {sys.executable}, skipped")
        return SKIPPED
    # Files pypdf is known to loop on (truth.json records its timeout) would only cost the peer
    # limit each.
    try:
        with open(os.path.join(corpus, "truth.json"), encoding="utf-8") as f:
            truth_files = json.load(f)["files"]
    except (OSError, ValueError, KeyError):
        truth_files = {}
    peer_loops = {k for k, v in truth_files.items() if str(v.get("pypdf", {}).get("error", "")).startswith("timeout")}
    failures = compared = 0
    for cols in cli_checks.manifest_columns(corpus):
        name = cols[0]
        if only not in name:
            continue
        path = os.path.join(corpus, name)
        passwords = dict(p.split("=", 1) for p in cols[7].split(";") if "=" in p)
        pw = ["--password", passwords["user"]] if passwords.get("user") else []
        status, out, err = cli_checks.run([tool, "outlines", "--json", path] + pw, LIMIT)
        lstatus, lout, _ = cli_checks.run([tool, "labels", path] + pw, LIMIT)
        if status not in (0, 1) or lstatus not in (0, 1):
            print(f"FAIL {name}: outlines exit {status}, labels exit {lstatus} {err.strip()[:200]}")
            failures += 1
            continue
        if status != 0:
            continue
        if quick and not interesting(cols, out, lout if lstatus == 0 else ""):
            continue
        if name in peer_loops:
            continue
        truth = peer(path, passwords.get("user", ""))
        if truth is None:
            continue
        ours = [[o["title"], o["level"], o["page"]] for o in json.loads(out)]
        theirs = truth.get("outlines")
        problems = []
        if theirs is not None and (ours or theirs):
            compared += 1
            if ours != theirs:
                problems.append(f"outlines differ: ours {ours[:4]}... theirs {theirs[:4]}...")
        labels = truth.get("labels")
        if labels is not None and lstatus == 0:
            mine = lout.split("\n")[:-1]
            if mine != labels:
                diff = [(i + 1, a, b) for i, (a, b) in enumerate(zip(mine, labels)) if a != b][:3]
                problems.append(f"labels differ ({len(mine)} vs {len(labels)}): {diff}")
        if problems:
            failures += 1
            print(f"FAIL {name}: " + "; ".join(problems))
    print(f"{compared} outlines compared, {failures} files differ")
    if compared == 0 and not only:
        print("FAIL no outline was compared")
        return 1
    return 1 if failures else 0


sys.exit(main())
