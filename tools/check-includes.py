#!/usr/bin/env python3
"""Checks that every source file includes only what its folder's DEPS file allows.

The library's layers depend downward only, and each outside library links into the one layer
that uses it. The build cannot see every wrong include (document and forms link each other),
so each checked folder carries a DEPS file naming what its files may include besides their own
folder's headers and the standard library:

    lib/objects                        every header of that folder
    lib/forms/uPDFForm.h               one header
    <zlib                              an outside library, by its tag (see OUTSIDE below)
    uPDFDocument*.cpp: lib/forms/uPDFForm.h    only for the files matching the pattern

Lines starting with # are comments. Usage: check-includes.py [--root DIR]; exit status 1 and
one line per wrong include when any is found.
"""
import argparse
import fnmatch
import os
import re
import sys

# Folders whose files are checked; each has a DEPS file.
CHECKED = ["lib/objects", "lib/content", "lib/document", "lib/forms", "lib/facade", "lib/render", "cli", "app"]

# Outside libraries by the start of their header names, with the tag a DEPS file allows them by.
OUTSIDE = [
    (re.compile(r"zlib\.h$"), "zlib"),
    (re.compile(r"openssl/"), "openssl"),
    (re.compile(r"(hb\.h|hb-|ft2build\.h|freetype/|fontconfig/|fribidi)"), "fonts"),
    (re.compile(r"Q[A-Za-z]+$|Qt[A-Za-z]+/"), "qt"),
    (re.compile(r"CLI/"), "cli11"),
    (re.compile(r"nlohmann/"), "json"),
    # rendering
    (re.compile(r"poppler-"), "poppler"),
    (re.compile(r"cups/"), "cups"),
    (re.compile(r"(jpeglib|jerror|jconfig|jmorecfg)\.h$"), "jpeg"),
    (re.compile(r"(png|pngconf)\.h$"), "png"),
    (re.compile(r"tiff(io)?\.h$"), "tiff"),
    (re.compile(r"stb/"), "stb"),
    (re.compile(r"libxml/"), "xml"),
]
# FreeType names its headers through macros (#include FT_FREETYPE_H).
FREETYPE_MACRO = re.compile(r"FT_[A-Z0-9_]+_H$")

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>|([A-Z0-9_]+))')
SOURCE_SUFFIXES = (".cpp", ".h")


def read_deps(path):
    """(pattern, allowed) pairs; pattern None applies to every file of the folder."""
    rules = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            pattern = None
            if ":" in line:
                pattern, line = (part.strip() for part in line.split(":", 1))
            if not line:
                sys.exit(f"{path}:{number}: nothing allowed after the file pattern")
            rules.append((pattern, line))
    return rules


def header_index(root):
    """Project header name -> path relative to root (header names are unique in the tree)."""
    index = {}
    for folder in CHECKED:
        full = os.path.join(root, folder)
        if not os.path.isdir(full):
            continue
        for name in os.listdir(full):
            if name.endswith(".h"):
                index.setdefault(name, f"{folder}/{name}")
    return index


def allowed(rules, filename, target):
    """Whether the rules let filename include target (a project path or an <outside tag)."""
    for pattern, allow in rules:
        if pattern is not None and not fnmatch.fnmatch(filename, pattern):
            continue
        if allow == target or (not allow.startswith("<") and target.startswith(allow.rstrip("/") + "/")):
            return True
    return False


def check(root):
    index = header_index(root)
    problems = []
    for folder in CHECKED:
        full = os.path.join(root, folder)
        if not os.path.isdir(full):
            continue
        deps = os.path.join(full, "DEPS")
        if not os.path.exists(deps):
            problems.append(f"{folder}: no DEPS file")
            continue
        rules = read_deps(deps)
        for name in sorted(os.listdir(full)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            with open(os.path.join(full, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted, angled, macro = m.groups()
                    where = f"{folder}/{name}:{number}"
                    if quoted:
                        if os.path.exists(os.path.join(full, quoted)):
                            continue
                        target = index.get(os.path.basename(quoted))
                        if target is None:
                            problems.append(f"{where}: \"{quoted}\" is no header of the checked folders")
                        elif not allowed(rules, name, target):
                            problems.append(f"{where}: {folder} may not include {target}")
                        continue
                    header = angled or macro
                    tag = "fonts" if macro and FREETYPE_MACRO.match(macro) else None
                    for start, outside in OUTSIDE:
                        if angled and start.match(angled):
                            tag = outside
                            break
                    if tag and not allowed(rules, name, "<" + tag):
                        problems.append(f"{where}: {folder} may not include <{header}> ({tag})")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    problems = check(os.path.abspath(args.root))
    for p in problems:
        print(p)
    if problems:
        print(f"check-includes: {len(problems)} include(s) not allowed by the DEPS files", file=sys.stderr)
        return 1
    print("check-includes: every include is allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
