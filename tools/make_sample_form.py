#!/usr/bin/python3
"""Writes samples/form.pdf, the bundled sample form of Tarvex Form Filler.

One page with a text field, a multi-line text field, a check box, a radio group of three
buttons, a combo box, a list box, a right-aligned red text field with accented text and a
hidden field, each with a label and an appearance stream. Plain Python, no dependencies:
    /usr/bin/python3 tools/make_sample_form.py samples/form.pdf
"""
import sys

objects = {}  # number -> body bytes


def obj(num, body):
    objects[num] = body if isinstance(body, bytes) else body.encode("latin-1")


def stream(num, data, extra=""):
    data = data.encode("latin-1") if isinstance(data, str) else data
    obj(num, b"<< /Length %d %s>>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream")


def pdf_text(s, euro=0xA0):
    """A PDF literal string in PDFDocEncoding (Latin-1 range plus the euro sign at 0xA0); content
    streams pass euro=0x80 for WinAnsiEncoding."""
    out = ""
    for ch in s:
        code = euro if ch == "\u20ac" else ord(ch)
        if ch in "()\\":
            out += "\\" + ch
        elif code < 32 or code > 126:
            out += "\\%03o" % code
        else:
            out += ch
    return "(" + out + ")"


PAGE, FONT, ZADB, ACROFORM = 3, 5, 6, 7
next_num = [20]


def new_num():
    next_num[0] += 1
    return next_num[0]


def rect(x, y, w, h):
    return "[%g %g %g %g]" % (x, y, x + w, y + h)


def text_ap(w, h, lines, size, color="0 g", align=0):
    """A plain appearance: a light box and the lines of text in Helvetica."""
    body = "1 1 0.9 rg 0 0 %g %g re f 0.6 G 0.5 0.5 %g %g re S\n/Tx BMC q BT /Helv %g Tf %s\n" % (w, h, w - 1, h - 1, size, color)
    y = h - size - 2 if len(lines) > 1 else (h - size) / 2 + 2
    for line in lines:
        width = len(line) * size * 0.5  # rough, the viewer redraws on edit
        x = 2 if align == 0 else (w - width) / 2 if align == 1 else w - width - 2
        body += "1 0 0 1 %g %g Tm %s Tj\n" % (x, y, pdf_text(line, euro=0x80))
        y -= size * 1.2
    body += "ET Q EMC"
    return body


def form_xobject(w, h, content, fonts="/Helv 5 0 R"):
    num = new_num()
    stream(num, content, "/Type /XObject /Subtype /Form /BBox [0 0 %g %g] /Resources << /Font << %s >> >> " % (w, h, fonts))
    return num


fields, annots, labels = [], [], []


def label(x, y, text):
    labels.append("BT /F1 10 Tf %g %g Td %s Tj ET" % (x, y, pdf_text(text)))


def text_field(title, value, x, y, w, h, size=10, color="0 g", extra="", align=0, lines=None, tip="", flags=4):
    num = new_num()
    ap = form_xobject(w, h, text_ap(w, h, lines or [value], size, color, align))
    tu = " /TU %s" % pdf_text(tip) if tip else ""
    obj(num, "<< /Type /Annot /Subtype /Widget /FT /Tx /T %s /V %s /Rect %s /P %d 0 R /F %d /Q %d "
             "/DA (/Helv %g Tf %s) /MK << /BC [0.6 0.6 0.6] /BG [1 1 0.9] >> /AP << /N %d 0 R >>%s %s >>"
        % (pdf_text(title), pdf_text(value), rect(x, y, w, h), PAGE, flags, align, size, color, ap, tu, extra))
    fields.append(num)
    annots.append(num)


def check_box(title, on, x, y, s):
    num = new_num()
    yes = form_xobject(s, s, "0.6 G 0.5 0.5 %g %g re S q BT /ZaDb %g Tf 0 g 2 3 Td (4) Tj ET Q" % (s - 1, s - 1, s - 4), "/ZaDb 6 0 R")
    off = form_xobject(s, s, "0.6 G 0.5 0.5 %g %g re S" % (s - 1, s - 1))
    state = "/Yes" if on else "/Off"
    obj(num, "<< /Type /Annot /Subtype /Widget /FT /Btn /T %s /V %s /AS %s /Rect %s /P %d 0 R /F 4 "
             "/DA (/ZaDb 0 Tf 0 g) /MK << /CA (4) >> /AP << /N << /Yes %d 0 R /Off %d 0 R >> >> >>"
        % (pdf_text(title), state, state, rect(x, y, s, s), PAGE, yes, off))
    fields.append(num)
    annots.append(num)


def radio_group(title, choices, chosen, x, y, s, gap):
    group = new_num()
    kids = []
    for i, choice in enumerate(choices):
        kid = new_num()
        on = form_xobject(s, s, "0.6 G 0.5 0.5 %g %g re S q BT /ZaDb %g Tf 0 g 2 3 Td (l) Tj ET Q"
                          % (s - 1, s - 1, s - 4), "/ZaDb 6 0 R")
        off = form_xobject(s, s, "0.6 G 0.5 0.5 %g %g re S" % (s - 1, s - 1))
        state = "/" + choice if choice == chosen else "/Off"
        kx = x + i * gap
        obj(kid, "<< /Type /Annot /Subtype /Widget /Parent %d 0 R /Rect %s /P %d 0 R /F 4 /AS %s "
                 "/MK << /CA (l) >> /AP << /N << /%s %d 0 R /Off %d 0 R >> >> >>"
            % (group, rect(kx, y, s, s), PAGE, state, choice, on, off))
        label(kx + s + 3, y + 2, choice)
        kids.append(kid)
        annots.append(kid)
    obj(group, "<< /FT /Btn /Ff 49152 /T %s /V /%s /DA (/ZaDb 0 Tf 0 g) /Kids [%s] >>"
        % (pdf_text(title), chosen, " ".join("%d 0 R" % k for k in kids)))
    fields.append(group)


def choice_field(title, options, value, x, y, w, h, combo, shown):
    num = new_num()
    opt = " ".join("[%s %s]" % (pdf_text(o[0]), pdf_text(o[1])) if isinstance(o, tuple) else pdf_text(o)
                   for o in options)
    ap = form_xobject(w, h, text_ap(w, h, shown, 10))
    obj(num, "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff %d /T %s /V %s /Opt [%s] /Rect %s /P %d 0 R /F 4 "
             "/DA (/Helv 10 Tf 0 g) /MK << /BC [0.6 0.6 0.6] /BG [1 1 0.9] >> /AP << /N %d 0 R >> >>"
        % (131072 if combo else 0, pdf_text(title), pdf_text(value), opt, rect(x, y, w, h), PAGE, ap))
    fields.append(num)
    annots.append(num)


label(72, 760, "Tarvex Form Filler sample form")
label(72, 716, "Name:")
text_field("Name", "Jane Doe", 170, 710, 250, 18, 11, extra="/MaxLen 40", tip="Your full name")
label(72, 676, "Address:")
text_field("Address", "1 Main Street\rSpringfield", 170, 630, 250, 56, 10, "0 0 0.5 rg", extra="/Ff 4096",
           lines=["1 Main Street", "Springfield"], tip="Postal address")
label(72, 600, "Newsletter:")
check_box("Subscribe", True, 170, 596, 14)
label(72, 570, "Size:")
radio_group("Size", ["Small", "Medium", "Large"], "Medium", 170, 566, 14, 80)
label(72, 540, "Country:")
choice_field("Country", ["Germany", "France", "Italy", "Spain"], "France", 170, 534, 150, 18, True, ["France"])
label(72, 500, "Colours:")
choice_field("Colours", [("r", "Red"), ("g", "Green"), ("b", "Blue")], "g", 170, 454, 150, 56, False,
             ["Red", "Green", "Blue"])
label(72, 420, "Note:")
text_field("Note", "Gr\u00f6\u00dfe: 42 \u20ac", 170, 414, 250, 18, 9, "1 0 0 rg", align=2)
# Hidden (annotation flags Hidden and Print): listed, but not by "Show visible item".
text_field("Internal ID", "A-1001", 170, 380, 100, 18, 9, flags=6)

obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm %d 0 R >>" % ACROFORM)
obj(2, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % PAGE)
stream(4, "\n".join(labels))
obj(PAGE, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 %d 0 R >> >> "
          "/Contents 4 0 R /Annots [%s] >>" % (FONT, " ".join("%d 0 R" % a for a in annots)))
obj(FONT, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
obj(ZADB, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")
obj(ACROFORM, "<< /Fields [%s] /DR << /Font << /Helv %d 0 R /ZaDb %d 0 R >> >> /DA (/Helv 0 Tf 0 g) >>"
    % (" ".join("%d 0 R" % f for f in fields), FONT, ZADB))
obj(8, "<< /Title (Tarvex Form Filler sample form) /Producer (make_sample_form.py) >>")

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
highest = max(objects)
offsets = {}
for num in sorted(objects):
    offsets[num] = len(out)
    out += b"%d 0 obj\n" % num + objects[num] + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (highest + 1)
for num in range(1, highest + 1):
    out += (b"%010d 00000 n \n" % offsets[num]) if num in offsets else b"0000000000 00001 f \n"
out += b"trailer\n<< /Size %d /Root 1 0 R /Info 8 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (highest + 1, xref)
with open(sys.argv[1] if len(sys.argv) > 1 else "samples/form.pdf", "wb") as f:
    f.write(out)
