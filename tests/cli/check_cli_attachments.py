"""tessoran attachments --extract against pypdf: for corpus files with embedded files, the tool
lists the same names and writes the bytes pypdf extracts. Without --all only the files whose
bytes name /EmbeddedFiles are compared (seconds); with --all every corpus file is (a sweep for
bench runs, since a catalog inside an object stream does not show in the bytes).

Usage: check_cli_attachments.py TESSORAN CORPUS [--all]"""
import json
import os
import subprocess
import sys
import tempfile

from cli_checks import manifest_columns, run

LIMIT = 60

# Run under pypdf in a child: the embedded files of the file as JSON [[name, hex bytes], ...],
# names as the file dictionary's /UF or /F, else the tree key; /Kids walked, bounded.
PYPDF_FILES = r"""
import json, sys
from pypdf import PdfReader
from pypdf.generic import ArrayObject, DictionaryObject
def res(v):
    return v.get_object() if v is not None else None
r = PdfReader(sys.argv[1])
if r.is_encrypted:
    r.decrypt(sys.argv[2])
names = res(res(r.trailer["/Root"]).get("/Names"))
out, stack, seen = [], [res(names.get("/EmbeddedFiles")) if isinstance(names, DictionaryObject) else None], set()
while stack and len(seen) < 10000:
    node = stack.pop()
    if not isinstance(node, DictionaryObject) or id(node) in seen:
        continue
    seen.add(id(node))
    pairs = res(node.get("/Names"))
    if isinstance(pairs, ArrayObject):
        for i in range(0, len(pairs) - 1, 2):
            spec = res(pairs[i + 1])
            if not isinstance(spec, DictionaryObject):
                continue
            ef = res(spec.get("/EF"))
            stream = res(ef.get("/UF", ef.get("/F"))) if isinstance(ef, DictionaryObject) else None
            name = spec.get("/UF", spec.get("/F"))
            name = str(res(name)) if name is not None else str(res(pairs[i]))
            out.append([name, stream.get_data().hex() if stream is not None else ""])
    kids = res(node.get("/Kids"))
    if isinstance(kids, ArrayObject):
        stack.extend(res(k) for k in reversed(kids))
print(json.dumps(out))
"""


def hostile_pdf():
    """A small PDF whose embedded files are named to escape the folder: a parent reference, a
    path, a name of dots only, a name with control characters, and one name twice."""
    names = [b"(../evil.txt)", b"(a/b/c.txt)", b"(..)", b"(x\\001y.txt)", b"(dup.txt)", b"(dup.txt)"]
    objects = [b"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"]
    pairs = b""
    for i, n in enumerate(names):
        spec, stream = 5 + 2 * i, 6 + 2 * i
        pairs += b"(k%d) %d 0 R " % (i, spec)
    objects.append(b"<< /Names [" + pairs + b"] >>")
    for i, n in enumerate(names):
        data = b"file %d" % i
        objects.append(b"<< /Type /Filespec /F " + n + b" /EF << /F %d 0 R >> >>" % (6 + 2 * i))
        objects.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
    out, offsets = b"%PDF-1.4\n", []
    for num, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def check_hostile_names(tool, failures):
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "hostile.pdf")
        with open(path, "wb") as f:
            f.write(hostile_pdf())
        folder = os.path.join(scratch, "out", "files")
        status, _, err = run([tool, "attachments", path, "--extract", folder], LIMIT)
        if status != 0:
            failures.append(f"hostile names: exit {status}: {err.strip()}")
            return
        outside = sorted(os.listdir(os.path.join(scratch, "out")))
        written = sorted(os.listdir(folder))
        expected = ["2-dup.txt", "attachment-3", "c.txt", "dup.txt", "evil.txt", "xy.txt"]
        if outside != ["files"] or written != expected:
            failures.append(f"hostile names: wrote {written} (beside the folder: {outside})")
        with open(os.path.join(folder, "2-dup.txt"), "rb") as f:
            if f.read() != b"file 5":
                failures.append("hostile names: the second dup.txt holds other bytes")


def user_password(passwords):
    for part in passwords.split(";"):
        if part.startswith("user="):
            return part[5:]
    return ""


def main():
    args = [a for a in sys.argv[1:] if a != "--all"]
    every = "--all" in sys.argv[1:]
    tool, corpus = args[0], args[1]
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        print("corpus not found; skipped")
        return 77
    failures, compared = [], 0
    check_hostile_names(tool, failures)
    for cols in manifest_columns(corpus):
        name, password = cols[0], user_password(cols[7])
        path = os.path.join(corpus, name)
        if not every:
            with open(path, "rb") as f:
                if b"/EmbeddedFiles" not in f.read():
                    continue
        status, out, _ = run(["/usr/bin/python3", "-c", PYPDF_FILES, path, password], LIMIT)
        if status != 0:
            continue  # pypdf cannot read it: nothing to compare with
        peer = json.loads(out)
        if not peer:
            continue
        with tempfile.TemporaryDirectory() as folder:
            args = [tool, "attachments", path, "--extract", folder] + (["--password", password] if password else [])
            status, listed, err = run(args, LIMIT)
            if status != 0:
                failures.append(f"{name}: exit {status}: {err.strip()}")
                continue
            compared += 1
            # pypdf shows a name it cannot decode (UTF-16LE) as a bytes literal: no name to compare.
            peer_names = [n for n, _ in peer]
            if listed.splitlines() != peer_names and not any(n.startswith("b'") for n in peer_names):
                failures.append(f"{name}: names {listed.splitlines()} against pypdf's {[n for n, _ in peer]}")
            written = []
            for entry in sorted(os.listdir(folder)):
                with open(os.path.join(folder, entry), "rb") as f:
                    written.append(f.read().hex())
            if sorted(written) != sorted(b for _, b in peer):
                failures.append(f"{name}: extracted bytes differ from pypdf's")
    print(f"{compared} files with embedded files compared")
    for f in failures:
        print("FAIL " + f)
    if compared == 0:
        print("FAIL no file with embedded files compared")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
