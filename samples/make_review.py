#!/usr/bin/env python3
"""Writes review.pdf, the small annotated document the demo runs on.

Five pages of a project review with every comment kind the module knows,
each with its own appearance stream: notes with replies (one a reply to a
reply), review states and a check mark, text markups, shapes, ink, a
rotated stamp, a FreeText callout, line and polygon measurements with rich
text, a file attachment, a group, page labels (i, ii, 1, 2, 3), a page
without comments and a page turned by /Rotate 90.

The output is deterministic; run this again after changing what it writes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))

from pdf_objects import Document, pdf_string  # noqa: E402


def text_content(lines, x=72, y=720, size=11):
    ops = [b"BT /F1 %d Tf %d %d Td %d TL" % (size, x, y, size + 4)]
    for line in lines:
        ops.append(pdf_string(line) + b" Tj T*")
    ops.append(b"ET")
    return b"\n".join(ops)


def annot(doc, subtype, rect, page, author, contents, date, extra=b"", number=None, subject=None, flags=4):
    fields = [b"/Type /Annot /Subtype /" + subtype.encode(),
              b"/Rect [%s]" % b" ".join(b"%g" % v for v in rect),
              b"/T " + pdf_string(author), b"/M (D:%s)" % date.encode(),
              b"/CreationDate (D:%s)" % date.encode(), b"/P %d 0 R" % page, b"/F %d" % flags]
    if contents is not None:
        fields.append(b"/Contents " + pdf_string(contents))
    if subject:
        fields.append(b"/Subj " + pdf_string(subject))
    return doc.put(b"<< " + b" ".join(fields) + b" " + extra + b" >>", number)


def main():
    doc = Document()
    catalog, pages = doc.reserve(), doc.reserve()
    page_numbers = [doc.reserve() for _ in range(5)]
    helv = doc.put(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    resources = b"<< /Font << /F1 %d 0 R >> >>" % helv
    font_res = b"<< /Font << /Helv %d 0 R >> >>" % helv
    annots = {i: [] for i in range(5)}
    p1, p2, p3, p4, p5 = page_numbers

    # Page i: the memo, with a discussion thread and text markups.
    memo = text_content([
        "Project memo: quarterly review",
        "",
        "The schedule slipped by two weeks because the supplier",
        "delivered the housings late. Testing starts on 4 May.",
        "Budget: 12,400 EUR spent of 15,000 EUR planned.",
        "The old estimate of 9 weeks is replaced by 11 weeks.",
        "Risks: the test lab may be booked in May.",
    ])
    note_ap = doc.form([0, 0, 20, 20], b"q 1 0.85 0.2 rg 0 0 20 20 re f 0 0 0 RG 1 w 4 6 m 16 6 l "
                                       b"4 10 m 16 10 l 4 14 m 12 14 l S Q")
    note = doc.reserve()
    popup = doc.put(b"<< /Type /Annot /Subtype /Popup /Rect [460 600 612 700] /Parent %d 0 R /Open false >>" % note)
    annot(doc, "Text", [430, 690, 450, 710], p1, "Ann Lee", "Which supplier? Please name them here.",
          "20260304091500+01'00'", b"/Name /Comment /C [1 0.85 0.2] /Popup %d 0 R /AP << /N %d 0 R >>"
          % (popup, note_ap), number=note, subject="Note")
    reply = annot(doc, "Text", [430, 690, 450, 710], p1, "Bob Stone", "Acme Castings. I will add it.",
                  "20260304103000+01'00'", b"/IRT %d 0 R /Name /Comment" % note)
    reply2 = annot(doc, "Text", [430, 690, 450, 710], p1, "Ann Lee", "Thanks, that settles it.",
                   "20260304111500+01'00'", b"/IRT %d 0 R /Name /Comment" % reply)
    review = annot(doc, "Text", [430, 690, 450, 710], p1, "Carla Diaz", "Accepted set by Carla Diaz",
                   "20260305090000+01'00'", b"/IRT %d 0 R /StateModel /Review /State /Accepted" % note, flags=30)
    check = annot(doc, "Text", [430, 690, 450, 710], p1, "Bob Stone", None,
                  "20260305091000+01'00'", b"/IRT %d 0 R /StateModel /Marked /State /Marked" % note, flags=30)
    hl_ap = doc.form([0, 0, 278, 14], b"q /G0 gs 1 1 0 rg 0 0 278 14 re f Q",
                     b"<< /ExtGState << /G0 << /BM /Multiply /ca 0.5 >> >> >>")
    hl = annot(doc, "Highlight", [72, 686, 350, 700], p1, "Ann Lee", "Two weeks is optimistic.",
               "20260305140709Z", b"/QuadPoints [72 700 350 700 72 686 350 686] /C [1 1 0] /AP << /N %d 0 R >>"
               % hl_ap, subject="Highlight")
    ul_ap = doc.form([0, 0, 256, 3], b"q 0 0.6 0 RG 1 w 0 1 m 256 1 l S Q")
    ul = annot(doc, "Underline", [72, 672, 328, 675], p1, "Bob Stone", "Keep the date fixed.",
               "20260305150000+01'00'", b"/QuadPoints [72 686 328 686 72 672 328 672] /C [0 0.6 0] /AP << /N %d 0 R >>"
               % ul_ap, subject="Underline")
    so_ap = doc.form([0, 0, 261, 14], b"q 1 0 0 RG 1 w 0 5 m 261 5 l S Q")
    so = annot(doc, "StrikeOut", [72, 642, 333, 656], p1, "Carla Diaz", "Drop the old estimate.",
               "20260306080000+01'00'", b"/QuadPoints [72 656 333 656 72 642 333 642] /C [1 0 0] /AP << /N %d 0 R >>"
               % so_ap, subject="Strikeout")
    sq_ap = doc.form([0, 0, 200, 4], b"q 0 0 1 RG 0.8 w 0 2 m 10 0 l 20 4 l 30 0 l 40 4 l 50 0 l 60 4 l 70 0 l "
                                     b"80 4 l 90 0 l 100 4 l 110 0 l 120 4 l 130 0 l 140 4 l 150 0 l 160 4 l 170 0 l "
                                     b"180 4 l 190 0 l 200 4 l S Q")
    sq = annot(doc, "Squiggly", [72, 624, 272, 628], p1, "Ann Lee", "Who checks the lab calendar?",
               "20260306081500+01'00'", b"/QuadPoints [72 640 272 640 72 626 272 626] /C [0 0 1] /AP << /N %d 0 R >>"
               % sq_ap, subject="Squiggly")
    caret_ap = doc.form([0, 0, 10, 10], b"q 0 0 1 rg 0 0 m 5 10 l 10 0 l f Q")
    caret = annot(doc, "Caret", [346, 686, 356, 696], p1, "Bob Stone", "Insert: (working days)",
                  "20260306090000+01'00'", b"/C [0.8 0 0.8] /AP << /N %d 0 R >>" % caret_ap, subject="Inserted Text")
    annots[0] = [note, popup, reply, reply2, review, check, hl, ul, so, sq, caret]

    # Page ii: a drawing with shapes, ink and measurements.
    drawing = text_content(["Housing, top view (1:10)"]) + \
        b"\nq 0.2 w 0 0 0 RG 100 300 m 500 300 l 500 600 l 100 600 l h S 250 450 60 0 re S Q"
    box_ap = doc.form([0, 0, 120, 80], b"q 1 0 0 RG 1.5 w 1 1 118 78 re S Q")
    square = annot(doc, "Square", [110, 480, 230, 560], p2, "Carla Diaz", "Check this figure against the ledger.",
                   "20260306101000+01'00'", b"/C [1 0 0] /BS << /W 1.5 >> /AP << /N %d 0 R >>" % box_ap,
                   subject="Rectangle")
    circle_ap = doc.form([0, 0, 60, 60], b"q 0 0.5 1 RG 1 w 30 1 m 46 1 59 14 59 30 c 59 46 46 59 30 59 c "
                                         b"14 59 1 46 1 30 c 1 14 14 1 30 1 c S Q")
    circle = annot(doc, "Circle", [400, 520, 460, 580], p2, "Ann Lee", "Is this hole needed?",
                   "20260306102000+01'00'", b"/C [0 0.5 1] /AP << /N %d 0 R >>" % circle_ap, subject="Oval")
    line_rc = ('<?xml version="1.0"?><body xmlns="http://www.w3.org/1999/xhtml"><p>Length = 4.00 in</p>'
               '<p>Slope = 0.25/12</p><p>Rise/Drop =  1.06 in </p></body>')
    line_ap = doc.form([95, 290, 505, 310], b"q 0 0 0 RG 1 w 100 300 m 500 300 l S Q")
    line = annot(doc, "Line", [95, 290, 505, 310], p2, "Bob Stone", "Length\n4.00 in",
                 "20260306103000+01'00'",
                 b"/L [100 300 500 300] /IT /LineDimension /C [0 0 0] /Measure << /Type /Measure /R (1 in = 10 in) >> "
                 b"/RC " + pdf_string(line_rc) + b" /RiseDrop 1.06 /Slope 0.25 /SlopeType 0 /AP << /N %d 0 R >>"
                 % line_ap, subject="Length Measurement")
    poly_rc = ('<?xml version="1.0"?><body xmlns="http://www.w3.org/1999/xhtml"><p>Area = 12.00 sq in</p>'
               '<p><span>Rise/Drop = 0.50 in</span></p></body>')
    poly_ap = doc.form([100, 300, 500, 600], b"q 0 0.6 0 RG 1 w 100 300 m 500 300 l 500 600 l 100 600 l h S Q")
    polygon = annot(doc, "Polygon", [100, 300, 500, 600], p2, "Bob Stone", "Area\n12.00 sq in",
                    "20260306104000+01'00'",
                    b"/Vertices [100 300 500 300 500 600 100 600] /IT /PolygonDimension /C [0 0.6 0] "
                    b"/RC " + pdf_string(poly_rc) + b" /Slope 7.5 /SlopeType 1 /AP << /N %d 0 R >>" % poly_ap,
                    subject="Area Measurement")
    pl_ap = doc.form([140, 620, 460, 700], b"q 0.6 0 0.6 RG 1 w 150 630 m 250 690 l 350 640 l 450 690 l S Q")
    polyline = annot(doc, "PolyLine", [140, 620, 460, 700], p2, "Ann Lee", "Route of the cable.",
                     "20260306105000+01'00'", b"/Vertices [150 630 250 690 350 640 450 690] /C [0.6 0 0.6] "
                     b"/AP << /N %d 0 R >>" % pl_ap, subject="Polygonal Line")
    ink_ap = doc.form([300, 350, 380, 420], b"q 1 0.4 0 RG 2 w 1 J 310 360 m 330 410 l 350 360 l 370 410 l S Q")
    ink = annot(doc, "Ink", [300, 350, 380, 420], p2, "Carla Diaz", "Rework this corner.",
                "20260306110000+01'00'", b"/InkList [[310 360 330 410 350 360 370 410]] /C [1 0.4 0] "
                b"/AP << /N %d 0 R >>" % ink_ap, subject="Pencil")
    annots[1] = [square, circle, line, polygon, polyline, ink]

    # Page 1 (turned by /Rotate 90): a rotated stamp and a FreeText callout.
    turned = text_content(["Assembly notes, landscape sheet", "", "Torque all bolts to 8 Nm."])
    stamp_ap = doc.form([0, 0, 150, 50], b"q 0 0.5 0 RG 0 0.5 0 rg 3 w 2 2 146 46 re S "
                                         b"BT /Helv 24 Tf 16 16 Td (APPROVED) Tj ET Q", font_res,
                        matrix=[0, 1, -1, 0, 50, 0])
    stamp = annot(doc, "Stamp", [400, 500, 450, 650], p3, "Carla Diaz", "Approved for assembly.",
                  "20260307080000+01'00'", b"/Name /Approved /Rotate 90 /AP << /N %d 0 R >>" % stamp_ap,
                  subject="Approved")
    callout_ap = doc.form([100, 300, 330, 400],
                          b"q 0 0 0 RG 1 w 110 310 m 200 360 l S 1 1 0.8 rg 200 340 120 50 re B "
                          b"BT 0 0 0 rg /Helv 10 Tf 206 370 Td (Check bolt M6 here) Tj ET Q", font_res)
    callout = annot(doc, "FreeText", [100, 300, 330, 400], p3, "Bob Stone", "Check bolt M6 here",
                    "20260307081500+01'00'",
                    b"/IT /FreeTextCallout /CL [110 310 160 335 200 360] /RD [100 40 10 10] "
                    b"/DA (/Helv 10 Tf 0 0 1 rg) /AP << /N %d 0 R >>" % callout_ap, subject="Callout")
    annots[2] = [stamp, callout]

    # Page 2: nothing to comment on.
    blank = text_content(["Appendix A: delivery notes (no remarks)"])

    # Page 3: an attachment, a plain FreeText and a group of two markups.
    last = text_content(["Appendix B: test plan", "", "Week 19: climate chamber", "Week 20: drop tests"])
    clip_ap = doc.form([0, 0, 14, 20], b"q 0.3 0.3 0.3 RG 1.5 w 4 2 m 4 16 l 4 19 10 19 10 16 c 10 6 l S Q")
    embedded = doc.stream(b"/Type /EmbeddedFile /Subtype /text#2Fplain", b"week,test\n19,climate\n20,drop\n")
    attachment = annot(doc, "FileAttachment", [500, 700, 514, 720], p5, "Ann Lee", "The lab's booking list.",
                       "20260308090000+01'00'",
                       b"/Name /Paperclip /FS << /Type /Filespec /F (booking.csv) /UF (booking.csv) "
                       b"/EF << /F %d 0 R >> >> /AP << /N %d 0 R >>" % (embedded, clip_ap), subject="File Attachment")
    ft_ap = doc.form([0, 0, 200, 30], b"q 0.9 0.95 1 rg 0 0 200 30 re f BT 0 0 0.6 rg /Helv 11 Tf 6 10 Td "
                                      b"(Climate chamber confirmed.) Tj ET Q", font_res)
    freetext = annot(doc, "FreeText", [72, 600, 272, 630], p5, "Carla Diaz", "Climate chamber confirmed.",
                     "20260308091500+01'00'", b"/DA (/Helv 11 Tf 0 0 0.6 rg) /AP << /N %d 0 R >>" % ft_ap,
                     subject="Text Box")
    group_ap = doc.form([0, 0, 120, 14], b"q 1 0.5 0 RG 1 w 0 5 m 120 5 l S Q")
    group_head = annot(doc, "StrikeOut", [72, 676, 192, 690], p5, "Bob Stone", "Replace with week 21.",
                       "20260308100000+01'00'", b"/QuadPoints [72 690 192 690 72 676 192 676] /C [1 0.5 0] "
                       b"/AP << /N %d 0 R >>" % group_ap, subject="Cross-Out")
    group_member = annot(doc, "Caret", [192, 676, 200, 686], p5, "Bob Stone", None,
                         "20260308100000+01'00'", b"/IRT %d 0 R /RT /Group /C [1 0.5 0] /AP << /N %d 0 R >>"
                         % (group_head, caret_ap))
    annots[4] = [attachment, freetext, group_head, group_member]

    contents = [memo, drawing, turned, blank, last]
    for i, page in enumerate(page_numbers):
        content = doc.stream(b"", contents[i])
        extra = b" /Rotate 90" if i == 2 else b""
        annot_list = b" /Annots [%s]" % b" ".join(b"%d 0 R" % a for a in annots[i]) if annots[i] else b""
        doc.put(b"<< /Type /Page /Parent %d 0 R /Resources %s /Contents %d 0 R%s%s >>"
                % (pages, resources, content, extra, annot_list), page)
    doc.put(b"<< /Type /Pages /Kids [%s] /Count 5 /MediaBox [0 0 612 792] >>"
            % b" ".join(b"%d 0 R" % p for p in page_numbers), pages)
    doc.put(b"<< /Type /Catalog /Pages %d 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> >>" % pages,
            catalog)
    doc.write(os.path.join(HERE, "review.pdf"), catalog)


if __name__ == "__main__":
    main()
