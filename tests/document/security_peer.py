#!/usr/bin/python3
"""Peer views for the security tests.

security_peer.py titles CORPUS_DIR FILE
    Prints the /T of every node of the file's field tree as truth.json records it (pikepdf's
    raw walk), one per line in tree order, as Windows-1252 text ("?" for what it cannot hold).
security_peer.py read FILE PASSWORD
    Opens FILE with pypdf, decrypting it with PASSWORD when it is encrypted, and prints the
    catalog's /TessoranCheck text and the data of the stream its /TessoranData refers to, one
    per line. Exit status 1 when the password does not open the file.
Every run is limited to 60 seconds.
"""
import json
import os
import signal
import sys

signal.alarm(60)


def titles(corpus, name):
    files = json.load(open(os.path.join(corpus, "truth.json"), encoding="utf-8"))["files"]
    tree = (files.get(name, {}).get("field_tree") or {}).get("nodes") or []
    out = sys.stdout.buffer
    for node in tree:
        if node.get("T") is not None:
            out.write(node["T"].encode("cp1252", errors="replace") + b"\n")


def read(path, password):
    import pypdf
    reader = pypdf.PdfReader(path)
    if reader.is_encrypted and not reader.decrypt(password):
        print("password refused")
        return 1
    root = reader.trailer["/Root"]
    print(root.get("/TessoranCheck"))
    data = root.get("/TessoranData")
    print(data.get_object().get_data().decode("latin-1") if data is not None else "")
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "titles":
        titles(sys.argv[2], sys.argv[3])
        sys.exit(0)
    sys.exit(read(sys.argv[2], sys.argv[3]))
