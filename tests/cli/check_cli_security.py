#!/usr/bin/python3
"""Checks the tessoran tool's encryption commands against the peers.

Usage: check_cli_security.py TESSORAN CORPUS_DIR

Exits 77 (skipped) when the corpus, qpdf or pypdf (with PyCryptodome, for AES) is missing.
Encrypts plain corpus files with "tessoran encrypt" (RC4 of 40 and 128 bits, AES-128, AES-256
named and by default, with and without object streams in the input), reads them back with
"tessoran info" and the peers (qpdf --show-encryption and --check, pypdf with the user
password), frees them again with "tessoran decrypt", and checks that wrong or missing
passwords, unsupported encryption and files that are not encrypted end with exit 1 and one
"tessoran: " line, never with encrypted bytes shown as text. Every run has a time limit.
Prints one FAIL line per problem and "N checks, N failed"; exit status 1 on any failure.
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
    if run(["qpdf", "--version"])[0] != 0 or run(["/usr/bin/python3", "-c", "import pypdf, Cryptodome"])[0] != 0:
        return SKIPPED
    tmp = tempfile.mkdtemp(prefix="tessoran-cli-security-")
    out = lambda name: os.path.join(tmp, name)

    for source in ("pdfbox-SimpleForm2Fields.pdf", "pdfbox-AcroFormsBasicFields.pdf"):
        path = os.path.join(corpus, source)
        pages = qpdf_pages(path)
        # --strength (none: the default), qpdf's revision and method, bits, the method info shows.
        for strength, revision, qpdf_method, bits, method in (("40", "2", None, 40, "RC4"), ("128", "3", None, 128, "RC4"),
                                                               ("rc4-128", "3", None, 128, "RC4"),
                                                               ("aes128", "4", "AESv2", 128, "AES-128"),
                                                               ("aes256", "6", "AESv3", 256, "AES-256"),
                                                               (None, "6", "AESv3", 256, "AES-256")):
            what = "encrypt %s %s" % (source, strength or "(default)")
            enc = out("%s-%s" % (strength or "default", source))
            rc, _, err = run([tool, "encrypt", path, "-o", enc, "--owner", "own-pw", "--user", "user-pw"] +
                             (["--strength", strength] if strength else []))
            check(rc == 0, "%s: exit %s %r" % (what, rc, err))
            if rc != 0:
                continue
            rc, shown, _ = run(["qpdf", "--show-encryption", "--password=user-pw", enc])
            check("R = " + revision + "\n" in shown and "P = -4\n" in shown, "%s: qpdf shows %r" % (what, shown[:200]))
            if qpdf_method:
                check("file encryption method: %s\n" % qpdf_method in shown, "%s: qpdf shows %r" % (what, shown[-200:]))
            check(run(["qpdf", "--password=own-pw", "--check", enc])[0] in (0, 3), what + ": qpdf --check")
            check(pypdf_opens(enc, "user-pw"), what + ": pypdf with the user password")
            check(qpdf_pages(enc, "user-pw") == pages, what + ": page count")

            rc, info, _ = run([tool, "info", enc])
            want = ["encryption: handled", "encryption strength: %d" % bits, "encryption method: " + method,
                    "user password: set", "permissions: print=yes, modify=yes, copy=yes, annotations=yes"]
            check(rc == 0 and all(line in info for line in want), "%s: info %r" % (what, info))
            check(run([tool, "info", enc, "--password", "user-pw"])[0] == 0, what + ": info with the password")
            one_line_failure(run([tool, "info", enc, "--password", "nope"]), what + ": info with a wrong password")
            # Reading commands never show what they cannot decrypt.
            for args, message in ((["fields", enc], "a password is needed"),
                                  (["fields", enc, "--password", "nope"], "the password is wrong"),
                                  (["fill", enc, "-o", out("x.pdf"), "Name=x"], "a password is needed"),
                                  (["flatten", enc, "-o", out("x.pdf")], "a password is needed")):
                result = run([tool] + args)
                one_line_failure(result, "%s: %s" % (what, " ".join(args[:1] + args[2:])))
                check(message in result[2], "%s: %s says %r" % (what, args[0], result[2][:200]))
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
    cert = os.path.join(corpus, "itext-PdfEncryptionTest-encryptedWithCertificateAes128.pdf")
    one_line_failure(run([tool, "decrypt", cert, "-o", out("x.pdf")]), "decrypt unsupported encryption")
    one_line_failure(run([tool, "encrypt", cert, "-o", out("x.pdf"), "--owner", "o", "--password", ""]),
                     "encrypt unsupported encryption")
    rc, info, _ = run([tool, "info", cert])
    check(rc == 0 and "encryption: unhandled" in info, "info of unsupported encryption: %r" % info)
    result = run([tool, "fields", cert])
    one_line_failure(result, "fields of certificate encryption")
    check("certificate" in result[2], "fields of certificate encryption says %r" % result[2][:200])

    # AES files of other writers: decrypted with the user or the owner password, and an RC4
    # file of revision 3 with a 40-bit key that the owner password opens.
    for name, password in (("qpdf-V4-aes.pdf", ""), ("pdfium-encrypted.pdf", "5678"), ("pdfjs-issue21579.pdf", "p\u00e4ssw\u00f6rt"),
                           ("qpdf-enc-XI-R6_V5_U-view_O-master.pdf", "master"),
                           ("itext-PdfEncryptionTest-encryptedWithPasswordWithDefaultKeyLength.pdf", "owner")):
        src, dst = os.path.join(corpus, name), out("plain-" + name)
        rc, _, err = run([tool, "decrypt", src, "-o", dst] + (["--password", password] if password else []))
        check(rc == 0, "decrypt %s: exit %s %r" % (name, rc, err))
        if rc == 0:
            check("File is not encrypted" in run(["qpdf", "--show-encryption", dst])[1], "decrypt %s: still encrypted" % name)
            check(qpdf_pages(dst) == qpdf_pages(src, password), "decrypt %s: page count" % name)

    # AES-256 passwords are Unicode; the others hold Windows-1252 characters only.
    simple = os.path.join(corpus, "pdfbox-SimpleForm2Fields.pdf")
    cyrillic = "\u043f\u0430\u0440\u043e\u043b\u044c"
    rc, _, err = run([tool, "encrypt", simple, "-o", out("uni.pdf"), "--owner", "o\u20ac", "--user", cyrillic])
    check(rc == 0 and pypdf_opens(out("uni.pdf"), cyrillic) and qpdf_pages(out("uni.pdf"), "o\u20ac") == "1",
          "encrypt with Unicode passwords: %s %r" % (rc, err))
    check(run([tool, "info", out("uni.pdf"), "--password", cyrillic])[0] == 0, "info with a Unicode password")
    one_line_failure(run([tool, "encrypt", simple, "-o", out("x.pdf"), "--owner", "o", "--user", cyrillic,
                          "--strength", "aes128"]), "encrypt aes128 with a Cyrillic password")
    check(run([tool, "encrypt", os.path.join(corpus, "pdfbox-SimpleForm2Fields.pdf"), "-o", out("x.pdf"),
               "--owner", "o", "--strength", "56"])[0] == 2, "encrypt with strength 56: want usage error")

    for name in os.listdir(tmp):
        os.remove(os.path.join(tmp, name))
    os.rmdir(tmp)
    print("%d checks, %d failed" % (checks, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
