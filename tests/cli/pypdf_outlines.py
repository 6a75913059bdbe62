#!/usr/bin/python3
"""Prints pypdf's view of a file's outline and page labels as JSON: {"outlines": [[title, level,
page], ...], "labels": [...]}, pages 1-based (0 without a page). Run in its own process with a
time limit: pypdf hangs on some damaged files.

Usage: pypdf_outlines.py FILE [PASSWORD]
"""
import json
import sys

import pypdf


def walk(reader, items, level, out):
    for item in items:
        if isinstance(item, list):
            walk(reader, item, level + 1, out)
            continue
        try:
            page = reader.get_destination_page_number(item) + 1
        except Exception:  # pypdf raises on destinations it cannot place
            page = 0
        out.append([str(item.title), level, max(page, 0)])


def main():
    reader = pypdf.PdfReader(sys.argv[1])
    if reader.is_encrypted:
        reader.decrypt(sys.argv[2] if len(sys.argv) > 2 else "")
    result = {}
    try:
        out = []
        walk(reader, reader.outline, 1, out)
        result["outlines"] = out
    except Exception as e:
        result["outlines_error"] = str(e)
    try:
        result["labels"] = list(reader.page_labels)
    except Exception as e:
        result["labels_error"] = str(e)
    print(json.dumps(result))


main()
