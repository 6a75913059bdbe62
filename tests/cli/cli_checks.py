"""Helpers the corpus checks of the tessoran tool share."""
import os
import re
import subprocess


def run(args, limit):
    """(exit status, stdout, stderr) of a run limited to limit seconds; "timeout" as the status
    when it takes longer."""
    try:
        r = subprocess.run(args, capture_output=True, timeout=limit)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "timeout", "", ""


# A sweep that runs the tool and the peers on every corpus file takes minutes; the default test
# run checks every SAMPLE_STRIDE-th file of each category, and TESSORAN_CORPUS_SWEEP=full in the
# environment checks them all.
SAMPLE_STRIDE = 3


def full_sweep():
    return os.environ.get("TESSORAN_CORPUS_SWEEP", "") == "full"


def manifest_columns(corpus, sample=False):
    """The columns of every complete row of the corpus manifest, the header left out; with
    sample, only the rows of the default sample (see SAMPLE_STRIDE)."""
    seen = {}
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 9:
                continue
            place = seen.get(cols[5], 0)
            seen[cols[5]] = place + 1
            if sample and not full_sweep() and place % SAMPLE_STRIDE != 0:
                continue
            yield cols


def sweep_note():
    """What a sweep's summary line says about its extent."""
    return "" if full_sweep() else " (every %dth file of each category; TESSORAN_CORPUS_SWEEP=full for all)" % SAMPLE_STRIDE


# Python source run under pypdf (in a child process, with a time limit): yields, for every widget
# annotation with a /Rect of reader r, (page number from 0, page, widget, full title).
PYPDF_WIDGETS = """
def widgets(r):
    for n, page in enumerate(r.pages):
        annots = page.get("/Annots")
        for a in (annots.get_object() if annots is not None else []):
            a = a.get_object()
            if a.get("/Subtype") != "/Widget" or "/Rect" not in a:
                continue
            parts, node, depth = [], a, 0
            while node is not None and depth < 32:
                if "/T" in node:
                    parts.insert(0, str(node["/T"]))
                node = node.get("/Parent")
                node = node.get_object() if node is not None else None
                depth += 1
            yield n, page, a, ".".join(parts)
"""


def keystroke_value(field):
    """A value the field's standard keystroke script ("keystroke_script" of "tessoran fields
    --json") accepts, since the tool refuses others; None for a field without one. Its
    appearance shows the value formatted, not as given."""
    script = field.get("keystroke_script", "")
    if script.startswith(("AFNumber_Keystroke", "AFPercent_Keystroke")):
        return "12"
    if script.startswith("AFDate_KeystrokeEx"):
        return "2024-03-05"
    if script.startswith("AFSpecial_Keystroke"):
        kind = re.search(r"\d", script)
        return {"0": "12345", "1": "123456789", "2": "5551234567", "3": "123456789"}.get(kind.group(0) if kind else "")
    return None


def calculated(field):
    """Whether the tool computes the field after a fill (a standard calculation script in
    "calculate_script" of "tessoran fields --json"), so a value given to it does not stay."""
    return field.get("calculate_script", "").lstrip().startswith("AFSimple_Calculate")
