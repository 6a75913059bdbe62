#!/usr/bin/python3
"""A person's session with the form filler under a real X display (Xvfb and openbox), driven by
xdotool: the program opens a multi-page corpus form, five text fields of its first page are
clicked on the page view and typed into, the Save button and the real save dialog write the
file, and pypdf reads the values back (every other field must keep its value). Screenshots of
the screen go into the output folder.

Opt-in (not part of ctest): needs the Debian packages xvfb, openbox, xdotool, imagemagick
(import), python3-pil and python3-pypdf.

  bench/window_session.py BUILD/app/tarvex-form-filler OUTPUT_FOLDER [CORPUS_FOLDER]

Where to click comes from the page itself: the view frames every field in a light blue; the
frames found on the screenshot are matched with the fields' rectangles that pypdf reads, which
gives the page's scale and place on the screen.
"""
import json
import os
import shutil
import subprocess
import sys
import time

from PIL import Image
import pypdf

FORM = "pdflib-with_combed_fields.pdf"
# Suffixes of the full titles of five text fields of page 1 and what is typed into them.
FILLS = [
    ("LegalName[0]", "Tarvex Test Ltd"),
    ("BusinessAddress[0]", "1 Main Street"),
    ("City[0]", "Ottawa"),
    ("PostalCode[0]", "K1A0B1"),
    ("FromDate[0]", "20240101"),
]
DISPLAY = ":57"
SCREEN = (1920, 1080)
# The view's field frame, (40, 90, 200) at 110/255 over white paper.
FRAME = (162, 184, 231)
TOLERANCE = 12
STEP_TIMEOUT = 30


def run(*args, timeout=STEP_TIMEOUT, **kw):
    return subprocess.run(list(args), check=True, timeout=timeout, capture_output=True, text=True, **kw).stdout


def xdotool(*args):
    return run("xdotool", *args, env=dict(os.environ, DISPLAY=DISPLAY))


def screenshot(path):
    run("import", "-display", DISPLAY, "-window", "root", path)
    return Image.open(path).convert("RGB")


def frames(image, box):
    """Boxes (left, top, right, bottom) of the light blue frames inside box."""
    left, top, right, bottom = box
    px = image.load()

    def is_frame(x, y):
        r, g, b = px[x, y]
        return abs(r - FRAME[0]) <= TOLERANCE and abs(g - FRAME[1]) <= TOLERANCE and abs(b - FRAME[2]) <= TOLERANCE

    seen = set()
    found = []
    for y in range(top, bottom):
        for x in range(left, right):
            if (x, y) in seen or not is_frame(x, y):
                continue
            stack = [(x, y)]
            seen.add((x, y))
            x0 = x1 = x
            y0 = y1 = y
            while stack:
                cx, cy = stack.pop()
                x0, x1, y0, y1 = min(x0, cx), max(x1, cx), min(y0, cy), max(y1, cy)
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if left <= nx < right and top <= ny < bottom and (nx, ny) not in seen and is_frame(nx, ny):
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            if x1 - x0 >= 6 and y1 - y0 >= 6:
                found.append((x0, y0, x1, y1))
    return found


def widgets(reader, page_index):
    """(full title, type, rect) of the widgets of a page."""
    out = []
    page = reader.pages[page_index]
    annots = page.get("/Annots")
    for a in (annots.get_object() if annots is not None else []):
        a = a.get_object()
        if a.get("/Subtype") != "/Widget":
            continue
        node, names, ft = a, [], None
        for _ in range(32):
            if node.get("/T") is not None:
                names.append(str(node["/T"]))
            ft = ft or node.get("/FT")
            parent = node.get("/Parent")
            if parent is None:
                break
            node = parent.get_object()
        rect = [float(v) for v in a["/Rect"]]
        out.append((".".join(reversed(names)), ft, (min(rect[0], rect[2]), min(rect[1], rect[3]),
                                                     max(rect[0], rect[2]), max(rect[1], rect[3]))))
    return out


def fit(frames_found, pdf_widgets, page_height):
    """Scale and offset mapping page points to the screen, from the widest frame and widget."""
    wide_frame = max(frames_found, key=lambda f: f[2] - f[0])
    wide_widget = max(pdf_widgets, key=lambda w: w[2][2] - w[2][0])[2]
    scale = (wide_frame[2] - wide_frame[0] + 1) / (wide_widget[2] - wide_widget[0])
    dx = wide_frame[0] - wide_widget[0] * scale
    dy = wide_frame[1] - (page_height - wide_widget[3]) * scale
    return lambda x, y: (dx + x * scale, dy + (page_height - y) * scale), scale


def values(path):
    reader = pypdf.PdfReader(path)
    return {name: (f.get("/V") if f.get("/V") is None else str(f.get("/V"))) for name, f in
            (reader.get_fields() or {}).items()}


def peer(mode, path):
    """pypdf's answer in a process of its own, with a timeout (it hangs on some broken files)."""
    return json.loads(run("/usr/bin/python3", os.path.abspath(__file__), mode, path, timeout=120))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--values":
        print(json.dumps(values(sys.argv[2])))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--widgets":
        reader = pypdf.PdfReader(sys.argv[2])
        print(json.dumps({"height": float(reader.pages[0].cropbox[3]), "widgets": widgets(reader, 0)}))
        return 0
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    corpus = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "../../shared/corpus")
    form = os.path.join(corpus, FORM)
    for tool in ("Xvfb", "openbox", "xdotool", "import"):
        if not shutil.which(tool):
            print("missing " + tool + ": apt-get install xvfb openbox xdotool imagemagick")
            return 77
    if not os.path.exists(form):
        print("no corpus form " + form)
        return 77
    os.makedirs(out, exist_ok=True)
    saved = os.path.join(out, "filled.pdf")
    if os.path.exists(saved):
        os.remove(saved)
    started = []
    env = dict(os.environ, DISPLAY=DISPLAY, HOME=out, ASAN_OPTIONS="detect_leaks=0")
    env.pop("QT_QPA_PLATFORM", None)
    try:
        started.append(subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(2)
        started.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1)
        app = subprocess.Popen([program, form], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(app)
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(app.pid)).split()[0]
        xdotool("windowactivate", "--sync", window)
        time.sleep(3)  # the list filled and the first page drawn
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        wx, wy, ww, wh = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        shot = screenshot(os.path.join(out, "1-opened.png"))

        first_page = peer("--widgets", form)
        page_height = first_page["height"]
        page_widgets = first_page["widgets"]
        # The page view lies between the list and the "Menu" panel, in the window's right half.
        found = frames(shot, (wx + ww // 2, wy, wx + ww - 160, wy + wh))
        if len(found) < len(FILLS):
            print("found only %d field frames on the page" % len(found))
            return 1
        to_screen, scale = fit(found, page_widgets, page_height)
        matched = 0
        for _, _, r in page_widgets:
            x0, y1 = to_screen(r[0], r[1])
            x1, y0 = to_screen(r[2], r[3])
            if any(abs(f[0] - x0) <= 2 and abs(f[1] - y0) <= 2 and abs(f[2] - x1) <= 3 for f in found):
                matched += 1
        print("page scale %.3f px/pt, %d of %d widgets framed where pypdf puts them" % (scale, matched,
                                                                                      len(page_widgets)))
        if matched < len(FILLS):
            return 1

        for suffix, text in FILLS:
            name, _, r = next(w for w in page_widgets if w[0].endswith(suffix) and w[1] == "/Tx")
            x, y = to_screen((r[0] + r[2]) / 2, (r[1] + r[3]) / 2)
            xdotool("mousemove", "--sync", str(int(x)), str(int(y)), "click", "1")
            time.sleep(0.5)
            xdotool("type", "--delay", "30", text)
            time.sleep(0.3)
        screenshot(os.path.join(out, "2-typed.png"))

        # The "Save" button: fourth of the "Menu" panel (153 wide, 4 from the right, 8 from the top;
        # buttons 121 x 25 from 30, 12 apart).
        xdotool("mousemove", "--window", window, str(ww - 4 - 153 + 76), str(8 + 30 + 3 * 37 + 12), "click", "1")
        deadline = time.time() + STEP_TIMEOUT
        dialog = None
        while time.time() < deadline and not dialog:
            time.sleep(0.5)
            ids = xdotool("search", "--onlyvisible", "--pid", str(app.pid)).split()
            dialog = next((i for i in ids if i != window), None)
        if not dialog:
            print("no save dialog")
            return 1
        xdotool("windowactivate", "--sync", dialog)
        time.sleep(1)
        screenshot(os.path.join(out, "3-save-dialog.png"))
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "10", saved)
        xdotool("key", "Return")
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline and not os.path.exists(saved):
            time.sleep(0.5)
        time.sleep(2)  # the page drawn again with the applied values
        screenshot(os.path.join(out, "4-saved.png"))
        if not os.path.exists(saved):
            print("nothing was saved")
            return 1
    finally:
        for p in reversed(started):
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()

    before = peer("--values", form)
    after = peer("--values", saved)
    failures = []
    for suffix, text in FILLS:
        name = next(n for n in after if n.endswith(suffix))
        if after[name] != text:
            failures.append("%s: %r, expected %r" % (name, after[name], text))
    filled = {n for n in after for s, _ in FILLS if n.endswith(s)}
    for name, value in before.items():
        if name not in filled and after.get(name) != value:
            failures.append("%s changed: %r -> %r" % (name, value, after.get(name)))
    for f in failures:
        print(f)
    print("%d fields read back, %d values typed, %d problems" % (len(after), len(FILLS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
