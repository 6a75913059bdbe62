"""Helpers the corpus checks of the tessoran tool share."""
import os
import subprocess


def run(args, limit):
    """(exit status, stdout, stderr) of a run limited to limit seconds; "timeout" as the status
    when it takes longer."""
    try:
        r = subprocess.run(args, capture_output=True, timeout=limit)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "timeout", "", ""


def manifest_columns(corpus):
    """The columns of every complete row of the corpus manifest, the header left out."""
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 9:
                yield cols
