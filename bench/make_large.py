#!/usr/bin/env python3
"""Large annotated documents for benchmarks.

    make_large.py PAGES PER_PAGE OUT.pdf

Every Letter page carries a few lines of text and PER_PAGE comments cycling
through Text (with a popup), FreeText, Square, Circle, Line, Highlight, Ink
and Stamp, each with an appearance stream; a third of them have a reply and
every ninth a review state. Fonts and appearance forms are shared indirect
objects. The same arguments always give the same bytes.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))

from pdf_objects import Document, numbers, pdf_string  # noqa: E402

KINDS = ["Text", "FreeText", "Square", "Circle", "Line", "Highlight", "Ink", "Stamp"]
AUTHORS = ["Ann Lee", "Bob Stone", "Carla Diaz", "Dev Patel", "Eva Kim"]
WORDS = ("the schedule budget supplier housing test lab report figure check confirm "
         "replace delivery week risk estimate drawing bolt cable corner").split()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    pages, per_page, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(20261222)
    doc = Document()
    catalog, tree = doc.reserve(), doc.reserve()
    font = doc.put(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    resources = b"<< /Font << /F1 %d 0 R >> >>" % font
    forms = {
        "Text": doc.form([0, 0, 20, 20], b"q 1 0.85 0.2 rg 0 0 20 20 re f Q"),
        "FreeText": doc.form([0, 0, 160, 24], b"q 0.9 0.95 1 rg 0 0 160 24 re f BT 0 0 0 rg /F1 10 Tf 4 8 Td "
                                              b"(Please check) Tj ET Q", resources),
        "Square": doc.form([0, 0, 80, 40], b"q 1 0 0 RG 1 w 1 1 78 38 re S Q"),
        "Circle": doc.form([0, 0, 40, 40], b"q 0 0 1 RG 20 1 m 30 1 39 10 39 20 c 39 30 30 39 20 39 c "
                                           b"10 39 1 30 1 20 c 1 10 10 1 20 1 c S Q"),
        "Line": doc.form([0, 0, 120, 4], b"q 0 0 0 RG 1 w 0 2 m 120 2 l S Q"),
        "Highlight": doc.form([0, 0, 200, 14], b"q 1 1 0 rg 0 0 200 14 re f Q"),
        "Ink": doc.form([0, 0, 60, 40], b"q 1 0.4 0 RG 2 w 2 2 m 20 38 l 40 2 l 58 38 l S Q"),
        "Stamp": doc.form([0, 0, 120, 40], b"q 0 0.5 0 RG 2 w 2 2 116 36 re S BT 0 0.5 0 rg /F1 18 Tf 10 12 Td "
                                           b"(REVIEWED) Tj ET Q", resources),
    }
    kids = []
    serial = 0
    for p in range(pages):
        page = doc.reserve()
        kids.append(page)
        lines = [b"BT /F1 11 Tf 72 740 Td 14 TL", pdf_string("Page %d of the benchmark document" % (p + 1)) + b" Tj T*"]
        for _ in range(6):
            lines.append(pdf_string(" ".join(rng.choice(WORDS) for _ in range(10))) + b" Tj T*")
        lines.append(b"ET")
        content = doc.stream(b"", b"\n".join(lines))
        annots = []
        for k in range(per_page):
            serial += 1
            kind = KINDS[serial % len(KINDS)]
            x, y = 60 + (k % 4) * 130, 660 - (k // 4) * 30
            rect = [x, y, x + 100, y + 24]
            text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12)))
            fields = [b"/Type /Annot /Subtype /" + kind.encode(), b"/Rect " + numbers(rect),
                      b"/T " + pdf_string(rng.choice(AUTHORS)), b"/Contents " + pdf_string(text.capitalize() + "."),
                      b"/M (D:2026%02d%02d%02d%02d00Z)" % (1 + serial % 12, 1 + serial % 28, serial % 24, serial % 60),
                      b"/CreationDate (D:20260101120000Z)", b"/Subj " + pdf_string(kind), b"/P %d 0 R" % page,
                      b"/NM (a%d)" % serial, b"/AP << /N %d 0 R >>" % forms[kind]]
            if kind == "Line":
                fields.append(b"/L " + numbers([x, y + 12, x + 100, y + 12]))
            elif kind == "Highlight":
                fields.append(b"/QuadPoints " + numbers([x, y + 24, x + 100, y + 24, x, y, x + 100, y]))
            elif kind == "Ink":
                fields.append(b"/InkList [" + numbers([x, y, x + 50, y + 24, x + 100, y]) + b"]")
            elif kind == "FreeText":
                fields.append(b"/DA (/Helv 10 Tf 0 0 0 rg)")
            number = doc.put(b"<< " + b" ".join(fields) + b" >>")
            annots.append(number)
            if kind == "Text":
                annots.append(doc.put(b"<< /Type /Annot /Subtype /Popup /Rect " + numbers([x, y - 90, x + 180, y])
                                      + b" /Parent %d 0 R >>" % number))
            if serial % 3 == 0:
                annots.append(doc.put(
                    b"<< /Type /Annot /Subtype /Text /Rect " + numbers(rect) + b" /IRT %d 0 R /T " % number
                    + pdf_string(rng.choice(AUTHORS)) + b" /Contents " + pdf_string("Agreed, " + rng.choice(WORDS))
                    + b" /M (D:20260201120000Z) /P %d 0 R >>" % page))
            if serial % 9 == 0:
                annots.append(doc.put(
                    b"<< /Type /Annot /Subtype /Text /Rect " + numbers(rect) + b" /IRT %d 0 R /T " % number
                    + pdf_string(rng.choice(AUTHORS)) + b" /StateModel /Review /State /Accepted /F 30"
                    + b" /M (D:20260202120000Z) /P %d 0 R >>" % page))
        doc.put(b"<< /Type /Page /Parent %d 0 R /Resources %s /Contents %d 0 R /Annots [%s] >>"
                % (tree, resources, content, b" ".join(b"%d 0 R" % a for a in annots)), page)
    doc.put(b"<< /Type /Pages /Kids [%s] /Count %d /MediaBox [0 0 612 792] >>"
            % (b" ".join(b"%d 0 R" % k for k in kids), pages), tree)
    doc.put(b"<< /Type /Catalog /Pages %d 0 R >>" % tree, catalog)
    doc.write(out, catalog)


if __name__ == "__main__":
    main()
