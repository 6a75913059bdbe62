#!/usr/bin/env python3
"""The include check passes on the tree as it is and fails on each kind of wrong include,
planted in a copy of the checked folders (sources and DEPS files only)."""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = sys.argv[1]
SCRIPT = os.path.join(SOURCE, "tools", "check-includes.py")
FOLDERS = ["lib/objects", "lib/content", "lib/document", "lib/forms", "lib/facade", "lib/render", "cli", "app"]

# (file, line added, text the report must contain; None when the include is allowed)
CASES = [
    ("lib/objects/uPDFParser.cpp", '#include "uPDFDocument.h"', "lib/objects may not include lib/document/uPDFDocument.h"),
    ("lib/document/uPDFPageTree.cpp", '#include "uPDFField.h"', "lib/document may not include lib/forms/uPDFField.h"),
    ("lib/document/uPDFPageTree.cpp", '#include "uPDFForm.h"', "lib/document may not include lib/forms/uPDFForm.h"),
    ("lib/document/uPDFDocument_Form.cpp", '#include "uPDFForm.h"', None),
    ("lib/forms/uPDFField.cpp", '#include "TTessoran.h"', "lib/forms may not include lib/facade/TTessoran.h"),
    ("cli/CommandInfo.cpp", '#include "uPDFDocument.h"', "cli may not include lib/document/uPDFDocument.h"),
    ("app/TForm1.cpp", '#include "uPDFStructure.h"', "app may not include lib/objects/uPDFStructure.h"),
    ("lib/document/uPDFPageTree.cpp", "#include <hb.h>", "lib/document may not include <hb.h> (fonts)"),
    ("lib/objects/uPDFParser.cpp", "#include <openssl/evp.h>", "lib/objects may not include <openssl/evp.h> (openssl)"),
    ("lib/forms/uPDFField.cpp", "#include <QString>", "lib/forms may not include <QString> (qt)"),
    ("lib/forms/uPDFField.cpp", '#include "uPDFNoSuchHeader.h"', "is no header of the checked folders"),
]


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)


def copy_tree(target):
    for folder in FOLDERS:
        src = os.path.join(SOURCE, folder)
        os.makedirs(os.path.join(target, folder))
        for name in os.listdir(src):
            if name == "DEPS" or name.endswith((".cpp", ".h")):
                shutil.copy(os.path.join(src, name), os.path.join(target, folder, name))


def main():
    failures = []
    result = run(SOURCE)
    if result.returncode != 0:
        failures.append("the tree itself fails:\n" + result.stdout)
    with tempfile.TemporaryDirectory() as tmp:
        for path, line, expected in CASES:
            root = os.path.join(tmp, str(len(os.listdir(tmp))))
            copy_tree(root)
            with open(os.path.join(root, path), "a", encoding="utf-8") as f:
                f.write("\n" + line + "\n")
            result = run(root)
            if expected is None:
                if result.returncode != 0:
                    failures.append(f"{path} + {line}: refused but allowed:\n{result.stdout}")
            elif result.returncode != 1 or expected not in result.stdout or path not in result.stdout:
                failures.append(f"{path} + {line}: expected a failure naming '{expected}', got "
                                f"{result.returncode}:\n{result.stdout}{result.stderr}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(CASES) + 1 - len(failures)} of {len(CASES) + 1} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
