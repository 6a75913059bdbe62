"""tessoran text and tessoran render over the corpus files qpdf opens, against pdftotext and pdftoppm.

Usage: check_cli_render.py TESSORAN CORPUS

For each file (the default sample of cli_checks; TESSORAN_CORPUS_SWEEP=full for every file) that
qpdf opens, with the manifest's user password for encrypted ones: "tessoran text" must give the
words pdftotext gives (white space normalised), and "tessoran render" at 36 dpi must write one
picture per page of the size "pdftoppm -cropbox" draws (the first 20 pages of each file, every
page in a full sweep). The tool shows a page's crop box, text
included, where pdftotext reads the whole media box: files with a page whose crop box is smaller
than its media box (pdfinfo -box) are left out of the text comparison and counted. Every run has
a time limit of 60 seconds (renderings 60 plus a tenth of a second a page); a tool that hits it
fails the file. Files listed in EXCLUDED are reported with their reason and do not fail. A file pdftotext or pdftoppm
cannot read is left out of that comparison. Exits 77 when the corpus or a peer is missing."""
import glob
import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from cli_checks import full_sweep, manifest_columns, run, sweep_note  # noqa: E402

LIMIT = 60
DPI = "36"
# Findings that do not fail the check, with the reason.
EXCLUDED = {
    "pdfjs-Pages-tree-refs.pdf": "its page tree loops: poppler's page list gives page 1 again as page 2, where pdftotext "
                                 "and pdftoppm stop at page 2 with an error",
}
QUICK_PAGES = 20


def user_password(cols):
    for part in cols[7].split(";"):
        if part.startswith("user="):
            return part[len("user="):]
    return ""


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def cropped(path, poppler_pw):
    """Whether a page's crop box differs from its media box (pdfinfo -box)."""
    status, out, _ = run(["pdfinfo"] + poppler_pw + ["-box", "-f", "1", "-l", "100000", path], LIMIT)
    if status != 0:
        return False
    boxes = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 7 and parts[0] == "Page" and parts[2] in ("MediaBox:", "CropBox:"):
            boxes.setdefault(parts[1], {})[parts[2]] = parts[3:]
    return any(b.get("MediaBox:") != b.get("CropBox:") for b in boxes.values())


def page_number(path, prefix):
    return int(os.path.basename(path)[len(prefix):-len(".png")])


def sizes(folder, prefix):
    """Picture sizes by page number."""
    found = glob.glob(os.path.join(folder, prefix + "*.png"))
    return {page_number(p, prefix): png_size(p) for p in found}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tool, corpus = sys.argv[1], sys.argv[2]
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        print("corpus not found; skipped")
        return 77
    for peer in ("qpdf", "pdftotext", "pdftoppm"):
        if not shutil.which(peer):
            print(peer + " not found; skipped")
            return 77
    _, _, err = run([tool, "text", os.devnull], LIMIT)
    if "not built in" in err:
        print("tessoran was built without rendering; skipped")
        return 77
    failures, texts, renders, skipped, crops = [], 0, 0, 0, 0
    work = tempfile.mkdtemp(prefix="tessoran-render-check-")
    try:
        for cols in manifest_columns(corpus, sample=True):
            name = cols[0]
            path = os.path.join(corpus, name)
            password = user_password(cols)
            qpdf_pw = ["--password=" + password] if password else []
            status, npages, _ = run(["qpdf"] + qpdf_pw + ["--show-npages", path], LIMIT)
            if status not in (0, 3):
                skipped += 1
                continue
            words = npages.split()
            render_limit = LIMIT + (0.1 * int(words[0]) if words and words[0].isdigit() else 0)
            tool_pw = ["--password", password] if password else []
            poppler_pw = ["-upw", password] if password else []
            # Text.
            status, peer_text, _ = run(["pdftotext"] + poppler_pw + [path, "-"], LIMIT)
            if status == 0 and cropped(path, poppler_pw):
                crops += 1
            elif status == 0:
                status, text, err = run([tool, "text", path] + tool_pw, LIMIT)
                if status != 0:
                    failures.append("%s: tessoran text: %s %s" % (name, status, err.strip()))
                elif text.split() != peer_text.split():
                    failures.append("%s: the text differs from pdftotext's" % name)
                else:
                    texts += 1
            # Pictures.
            folder = os.path.join(work, str(len(failures)) + "-" + str(texts + renders))
            os.makedirs(folder)
            last = [] if full_sweep() else ["-l", str(QUICK_PAGES)]
            status, _, _ = run(["pdftoppm", "-cropbox"] + last + poppler_pw + ["-r", DPI, "-png", path,
                                                                                os.path.join(folder, "p-")], LIMIT)
            if status == 0:
                pages = [] if full_sweep() else ["--pages", "1-%d" % QUICK_PAGES]
                status, _, err = run([tool, "render", path, "-r", DPI, "-o", os.path.join(folder, "t-%d.png")] + pages +
                                     tool_pw, render_limit)
                expected, got = sizes(folder, "p--"), sizes(folder, "t-")
                if not expected:
                    expected = sizes(folder, "p-")
                if status != 0:
                    failures.append("%s: tessoran render: %s %s" % (name, status, err.strip()))
                elif got != expected:
                    failures.append("%s: pictures %s, pdftoppm's %s" % (name, got, expected))
                else:
                    renders += 1
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    excused = [f for f in failures if f.split(":")[0] in EXCLUDED]
    failures = [f for f in failures if f.split(":")[0] not in EXCLUDED]
    for f in excused:
        print("EXCLUDED %s (%s)" % (f, EXCLUDED[f.split(":")[0]]))
    for f in failures:
        print("FAIL " + f)
    print("%d texts and %d renderings as the peers give them, %d files with cropped pages (text not compared), "
          "%d files qpdf cannot open, %d failures%s" % (texts, renders, crops, skipped, len(failures), sweep_note()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
