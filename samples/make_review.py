#!/usr/bin/env python3
"""Writes review.pdf, the small annotated document the demo runs on.

A two-page memo with a few review comments: a note with a reply, a
highlight and a square markup, each with its own appearance stream.
Output is deterministic; run it again after changing what it writes.
"""
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def text_page(lines):
    ops = ["BT /F1 11 Tf 72 720 Td 14 TL"]
    for line in lines:
        ops.append("(%s) Tj T*" % line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)"))
    ops.append("ET")
    return "\n".join(ops).encode()


def main():
    objects = {}

    def put(num, body):
        objects[num] = body

    def stream(num, dictionary, data, compress=True):
        if compress:
            data = zlib.compress(data, 9)
            dictionary += b" /Filter /FlateDecode"
        put(num, b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")

    put(1, b"<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >>] >> >>")
    put(2, b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>")
    put(3, b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> "
           b"/Contents 6 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>")
    put(4, b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> "
           b"/Contents 7 0 R /Annots [14 0 R] >>")
    put(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    stream(6, b"", text_page([
        "Project memo: quarterly review",
        "",
        "The schedule slipped by two weeks because the supplier",
        "delivered the housings late. Testing starts on 4 May.",
        "Budget: 12,400 EUR spent of 15,000 EUR planned.",
    ]))
    stream(7, b"", text_page([
        "Next steps",
        "",
        "1. Confirm the new delivery date with the supplier.",
        "2. Book the test lab for the week of 4 May.",
    ]))

    note_ap = b"q 1 0.85 0.2 rg 0 0 20 20 re f 0 0 0 RG 4 6 m 16 6 l 4 10 m 16 10 l 4 14 m 12 14 l S Q"
    stream(20, b"/Type /XObject /Subtype /Form /BBox [0 0 20 20]", note_ap)
    put(10, b"<< /Type /Annot /Subtype /Text /Rect [430 690 450 710] /T (Ann Lee) /Subj (Note) "
            b"/Contents (Which supplier? Please name them here.) /M (D:20260304091500+01'00') "
            b"/CreationDate (D:20260304091200+01'00') /C [1 0.85 0.2] /Name /Comment /Popup 15 0 R "
            b"/AP << /N 20 0 R >> /P 3 0 R >>")
    put(15, b"<< /Type /Annot /Subtype /Popup /Rect [450 600 650 700] /Parent 10 0 R /Open false >>")
    put(11, b"<< /Type /Annot /Subtype /Text /Rect [430 690 450 710] /T (Bob Stone) /IRT 10 0 R "
            b"/Contents (Acme Castings. I will add it.) /M (D:20260304103000+01'00') /P 3 0 R >>")
    hl_ap = b"q /GS0 gs 1 1 0 rg 0 0 300 14 re f Q"
    stream(21, b"/Type /XObject /Subtype /Form /BBox [0 0 300 14] "
               b"/Resources << /ExtGState << /GS0 << /BM /Multiply /ca 0.5 >> >> >>", hl_ap)
    put(12, b"<< /Type /Annot /Subtype /Highlight /Rect [72 660 372 674] "
            b"/QuadPoints [72 674 372 674 72 660 372 660] /T (Ann Lee) /Subj (Highlight) "
            b"/Contents (Two weeks is optimistic.) /M (D:20260305140709Z) /C [1 1 0] "
            b"/AP << /N 21 0 R >> /P 3 0 R >>")
    sq_ap = b"q 1 0 0 RG 1.5 w 1 1 118 18 re S Q"
    stream(22, b"/Type /XObject /Subtype /Form /BBox [0 0 120 20]", sq_ap)
    put(13, b"<< /Type /Annot /Subtype /Square /Rect [70 636 190 656] /T (Carla Diaz) /Subj (Rectangle) "
            b"/Contents (Check this figure against the ledger.) /M (D:20260306081000+01'00') "
            b"/C [1 0 0] /BS << /W 1.5 >> /AP << /N 22 0 R >> /P 3 0 R >>")
    put(14, b"<< /Type /Annot /Subtype /Text /Rect [360 690 380 710] /T (Bob Stone) /Subj (Note) "
            b"/Contents (Lab booked.) /M (D:20260307120000+01'00') /C [0.4 0.7 1] /Name /Comment "
            b"/AP << /N 20 0 R >> /P 4 0 R >>")

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    top = max(objects)
    for num in range(1, top + 1):
        if num not in objects:
            continue
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + objects[num] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (top + 1)
    for num in range(1, top + 1):
        if num in offsets:
            out += b"%010d 00000 n \n" % offsets[num]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (top + 1, xref)
    with open(os.path.join(HERE, "review.pdf"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
