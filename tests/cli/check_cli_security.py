#!/usr/bin/python3
"""Checks the tessoran tool's encryption commands against the peers.

Usage: check_cli_security.py TESSORAN CORPUS_DIR

Exits 77 (skipped) when the corpus, qpdf or pypdf is missing. Encrypts plain corpus files
with "tessoran encrypt" (40 and 128 bits, with and without object streams in the input),
reads them back with "tessoran info" and the peers (qpdf --show-encryption and --check, pypdf
with the user password), frees them again with "tessoran decrypt", and checks that wrong
passwords, unsupported encryption and files that are not encrypted end with exit 1 and one
"tessoran: " line. Every run has a time limit. Prints one FAIL line per problem and "N checks,
N failed"; exit status 1 on any failure.
"""
import os
import sys
import tempfile

import cli_checks

LIMIT = 120  # seconds per run
SKIPPED = 77

checks = 0
failures = 0


def run(args):
    return cli_checks.run(args, LIMIT)


def check(ok, what):
    global checks, failures
    checks += 1
    if not ok:
        failures += 1
        print("FAIL " + what)


def one_line_failure(result, what):
    rc, _, err = result
    check(rc == 1 and len(err.strip().splitlines()) == 1 and err.startswith("tessoran: "),
          "%s: want exit 1 with one message line, got %s %r" % (what, rc, err[:200]))


def pypdf_opens(path, password):
    code = ("import pypdf,sys\nr=pypdf.PdfReader(sys.argv[1])\n"
            "sys.exit(0 if (not r.is_encrypted or r.decrypt(sys.argv[2])) and len(r.pages) > 0 else 1)")
    return run(["/usr/bin/python3", "-c", code, path, password])[0] == 0


def qpdf_pages(path, password=""):
    rc, out, _ = run(["qpdf", "--password=" + password, "--show-npages", path])
    return out.strip() if rc in (0, 3) else None


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        return SKIPPED
    if run(["qpdf", "--version"])[0] != 0 or run(["/usr/bin/python3", "-c", "import pypdf"])[0] != 0:
        return SKIPPED
    tmp = tempfile.mkdtemp(prefix="tessoran-cli-security-")
    out = lambda name: os.path.join(tmp, name)

    for source in ("pdfbox-SimpleForm2Fields.pdf", "pdfbox-AcroFormsBasicFields.pdf"):
        path = os.path.join(corpus, source)
        pages = qpdf_pages(path)
        for bits, revision in ((40, "2"), (128, "3")):
            what = "encrypt %s %d" % (source, bits)
            enc = out("%d-%s" % (bits, source))
            rc, _, err = run([tool, "encrypt", path, "-o", enc, "--owner", "own-pw", "--user", "user-pw",
                              "--strength", str(bits)])
            check(rc == 0, "%s: exit %s %r" % (what, rc, err))
            if rc != 0:
                continue
            rc, shown, _ = run(["qpdf", "--show-encryption", "--password=user-pw", enc])
            check("R = " + revision + "\n" in shown and "P = -4\n" in shown, "%s: qpdf shows %r" % (what, shown[:200]))
            check(run(["qpdf", "--password=own-pw", "--check", enc])[0] in (0, 3), what + ": qpdf --check")
            check(pypdf_opens(enc, "user-pw"), what + ": pypdf with the user password")
            check(qpdf_pages(enc, "user-pw") == pages, what + ": page count")

            rc, info, _ = run([tool, "info", enc])
            want = ["encryption: handled", "encryption strength: %d" % bits, "user password: set",
                    "permissions: print=yes, modify=yes, copy=yes, annotations=yes"]
            check(rc == 0 and all(line in info for line in want), "%s: info %r" % (what, info))
            check(run([tool, "info", enc, "--password", "user-pw"])[0] == 0, what + ": info with the password")
            one_line_failure(run([tool, "info", enc, "--password", "nope"]), what + ": info with a wrong password")
            one_line_failure(run([tool, "decrypt", enc, "-o", out("x.pdf"), "--password", "nope"]),
                             what + ": decrypt with a wrong password")
            one_line_failure(run([tool, "encrypt", enc, "-o", out("x.pdf"), "--owner", "o"]),
                             what + ": encrypt an encrypted file")
            # With its password, an encrypted file takes new passwords.
            rc, _, err = run([tool, "encrypt", enc, "-o", out("re.pdf"), "--owner", "o2", "--user", "u2",
                              "--password", "user-pw"])
            check(rc == 0 and pypdf_opens(out("re.pdf"), "u2") and not pypdf_opens(out("re.pdf"), "user-pw"),
                  "%s: encrypt again with new passwords: %s %r" % (what, rc, err))

            plain = out("plain-%d-%s" % (bits, source))
            rc, _, err = run([tool, "decrypt", enc, "-o", plain, "--password", "own-pw"])
            check(rc == 0, "%s: decrypt exit %s %r" % (what, rc, err))
            if rc == 0:
                rc, shown, _ = run(["qpdf", "--show-encryption", plain])
                check("File is not encrypted" in shown, what + ": decrypted file still encrypted")
                check(run(["qpdf", "--check", plain])[0] in (0, 3), what + ": decrypted file fails qpdf --check")
                check(qpdf_pages(plain) == pages, what + ": decrypted page count")
                one_line_failure(run([tool, "decrypt", plain, "-o", out("x.pdf")]), what + ": decrypt a plain file")

    # Files of other writers: RC4 with object streams needs its password to be saved; Latin-1
    # passwords typed as UTF-8; unsupported encryption.
    c_r3 = os.path.join(corpus, "qpdf-c-r3.pdf")
    one_line_failure(run([tool, "save", c_r3, "-o", out("c-r3.pdf")]), "save qpdf-c-r3.pdf without the password")
    rc, _, err = run([tool, "save", c_r3, "-o", out("c-r3.pdf"), "--password", "user2"])
    check(rc == 0, "save qpdf-c-r3.pdf with the password: exit %s %r" % (rc, err))
    if rc == 0:
        check(run(["qpdf", "--password=owner2", "--check", out("c-r3.pdf")])[0] in (0, 3), "saved qpdf-c-r3.pdf: qpdf --check")
        check(qpdf_pages(out("c-r3.pdf"), "user2") == "30", "saved qpdf-c-r3.pdf: page count")
    hello = os.path.join(corpus, "pdfium-encrypted_hello_world_r2.pdf")
    rc, info, err = run([tool, "info", hello, "--password", "h\u00f4tel"])
    check(rc == 0 and "encryption strength: 40" in info, "info with a Latin-1 user password: %s %r" % (rc, err))
    rc, _, err = run([tool, "decrypt", hello, "-o", out("hello.pdf"), "--password", "\u00e2ge"])
    check(rc == 0 and pypdf_opens(out("hello.pdf"), ""), "decrypt with a Latin-1 owner password: %s %r" % (rc, err))
    aes = os.path.join(corpus, "qpdf-V4-aes.pdf")
    one_line_failure(run([tool, "decrypt", aes, "-o", out("x.pdf")]), "decrypt unsupported encryption")
    one_line_failure(run([tool, "encrypt", aes, "-o", out("x.pdf"), "--owner", "o", "--password", ""]),
                     "encrypt unsupported encryption")
    rc, info, _ = run([tool, "info", aes])
    check(rc == 0 and "encryption: unhandled" in info, "info of unsupported encryption: %r" % info)
    check(run([tool, "encrypt", os.path.join(corpus, "pdfbox-SimpleForm2Fields.pdf"), "-o", out("x.pdf"),
               "--owner", "o", "--strength", "56"])[0] == 2, "encrypt with strength 56: want usage error")

    for name in os.listdir(tmp):
        os.remove(os.path.join(tmp, name))
    os.rmdir(tmp)
    print("%d checks, %d failed" % (checks, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
