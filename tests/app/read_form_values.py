#!/usr/bin/python3
"""Prints every form field pypdf finds in a PDF file with its value, for the window tests.

Usage: read_form_values.py FILE [PASSWORD]

One line per field: the fully qualified name, a tab, the value (/V as text; empty when
missing), UTF-8, with backslash, tab, CR and LF escaped as \\\\, \\t, \\r and \\n. Exit status 1
when the password does not open the file. Every run is limited to 60 seconds.
"""
import signal
import sys

signal.alarm(60)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main():
    import pypdf
    reader = pypdf.PdfReader(sys.argv[1], strict=False)
    if reader.is_encrypted and not reader.decrypt(sys.argv[2] if len(sys.argv) > 2 else ""):
        print("password refused", file=sys.stderr)
        return 1
    out = sys.stdout.buffer
    for name, field in (reader.get_fields() or {}).items():
        value = field.get("/V")
        text = "" if value is None else str(value)
        out.write((escape(name) + "\t" + escape(text) + "\n").encode("utf-8"))
    return 0


sys.exit(main())
