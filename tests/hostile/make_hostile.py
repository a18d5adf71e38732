#!/usr/bin/env python3
"""Makes the inputs of the hostile table (cases.tsv): PDF files and
configuration folders.

Each input is small, made from a few PDF objects: a structure repeated or
nested until a loop over it turned quadratic, data that inflates to a
gigabyte, numbers beyond what readers take, or a configuration file that
is a FIFO or a device. They are made here, not committed, so that the code
shows what each one is. To add one, write a maker below and name it in
PDF_INPUTS (it writes the file at the path it is given) or CONFIGS (it
prepares the configuration folder it is given).

    make_hostile.py OUT_DIR [NAME...]     the PDF inputs, as OUT_DIR/NAME.pdf
    make_hostile.py --seeds OUT_DIR       the small ones only (fuzz seeds)
"""
import argparse
import os
import random
import sys
import zlib


def write_pdf(path, objects, root=1):
    """objects: the bodies of objects 1..n, as bytes."""
    out = bytearray(b"%PDF-1.7\n%\xbf\xf7\xa2\xfe\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for at in offsets:
        out += b"%010d 00000 n \n" % at
    out += b"trailer << /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    with open(path, "wb") as f:
        f.write(out)


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def deflated_zeros(size):
    """size NUL bytes deflated, without holding them."""
    packer = zlib.compressobj(9)
    chunk = bytes(1 << 20)
    parts = []
    left = size
    while left > 0:
        n = min(left, len(chunk))
        parts.append(packer.compress(chunk[:n]))
        left -= n
    parts.append(packer.flush())
    return b"".join(parts)


class Doc:
    """Catalog (1), page tree (2), then pages and whatever they hold."""

    def __init__(self):
        self.objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b""]
        self.pages = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def page(self, annots=b"", contents=None, extra=b""):
        entries = b"/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra
        if contents:
            entries += b" /Contents %d 0 R" % contents
        if annots:
            entries += b" /Annots " + annots
        number = self.add(b"<< " + entries + b" >>")
        self.pages.append(number)
        return number

    def write(self, path):
        kids = b" ".join(b"%d 0 R" % n for n in self.pages)
        self.objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (len(self.pages), kids)
        write_pdf(path, self.objects)


def note(i, extra=b"", text=None):
    y = 20 + (i * 7) % 740
    x = 20 + (i * 13) % 560
    contents = text if text is not None else b"(Note %d)" % i
    return (b"<< /Type /Annot /Subtype /Text /Rect [%d %d %d %d] /T (Reviewer) /M (D:20240101120000Z) "
            b"/Contents %s %s >>" % (x, y, x + 20, y + 20, contents, extra))


def words(size):
    text = bytearray()
    i = 0
    while len(text) < size:
        text += b"word%d " % (i % 997)
        i += 1
    return b"(" + bytes(text[:size]) + b")"


def comments_on_one_page(path, count):
    d = Doc()
    refs = [d.add(note(i)) for i in range(count)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def long_comment(path):
    d = Doc()
    d.page(b"[%d 0 R]" % d.add(note(0, text=words(400 * 1024))))
    d.write(path)


def optional_content(path, listed, count):
    """`count` squares on a group that is on, in a document whose default
    configuration lists another group `listed` times among those off."""
    d = Doc()
    off = d.add(b"<< /Type /OCG /Name (Off) >>")
    on = d.add(b"<< /Type /OCG /Name (On) >>")
    d.objects[0] = (b"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [%d 0 R %d 0 R] /D << /OFF [%s] >> >> >>"
                    % (off, on, b" ".join([b"%d 0 R" % off] * listed)))
    look = d.add(stream(b"/BBox [0 0 10 10]", b"0 0 10 10 re f"))
    refs = []
    for i in range(count):
        x, y = 20 + (i * 13) % 560, 20 + (i * 7) % 740
        refs.append(d.add(b"<< /Type /Annot /Subtype /Square /Rect [%d %d %d %d] /OC %d 0 R /AP << /N %d 0 R >> >>"
                          % (x, y, x + 10, y + 10, on, look)))
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def markups_on_one_page(path, count):
    """`count` highlights over the words of one page: more annotations than
    poppler makes a page with, so its text cannot be had for them."""
    d = Doc()
    contents = d.add(stream(b"", b"BT /F1 12 Tf 72 700 Td (marked words) Tj ET"))
    refs = [d.add(b"<< /Type /Annot /Subtype /Highlight /C [1 1 0] /Rect [72 698 160 712] "
                  b"/QuadPoints [72 712 160 712 72 698 160 698] >>") for _ in range(count)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]", contents,
           b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>")
    d.write(path)


def joined_emoji(path, count):
    """A comment of one grapheme cluster: emoji joined by zero-width joiners
    throughout, which no line break may split."""
    d = Doc()
    text = ("\U0001F468\u200D" * count).encode("utf-16-be")
    d.page(b"[%d 0 R]" % d.add(note(0, text=b"<FEFF" + text.hex().encode() + b">")))
    d.write(path)


def utf16_comment(path, text):
    d = Doc()
    d.page(b"[%d 0 R]" % d.add(note(0, text=b"<FEFF" + text.encode("utf-16-be").hex().encode() + b">")))
    d.write(path)


def right_to_left_words(path, count, opening=""):
    """A comment of Hebrew and Latin words over a hundred pages; `opening`
    starts it with a bracket that never closes, which leaves no place
    where a part of it may end for measuring."""
    utf16_comment(path, opening + "\u05d0\u05d1 abc " * count)


def ideographs(path, count):
    utf16_comment(path, "\u4e2d\u6587\u6587\u4ef6\uff08\u6ce8\u91ca\uff09\u3002" * count)


def reply_chain(path, count):
    d = Doc()
    first = len(d.objects) + 1
    refs = [d.add(note(0))]
    for i in range(1, count + 1):
        refs.append(d.add(note(i, b"/IRT %d 0 R" % (first + i - 1))))
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def reply_chain_every_other(path, count):
    """The chain of reply_chain, listed every other reply from the top and
    then the rest: each reply read answered one above a long chain."""
    d = Doc()
    first = len(d.objects) + 1
    refs = [d.add(note(0))]
    for i in range(1, count + 1):
        refs.append(d.add(note(i, b"/IRT %d 0 R" % (first + i - 1))))
    order = refs[0::2] + refs[1::2]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in order) + b"]")
    d.write(path)


def group_members_of_other_pages(path, count):
    """Page 1 holds `count` comments, page 2 a group member of each: page 2
    then holds nothing of its own, which took each out of its list alone."""
    d = Doc()
    comments = [d.add(note(i)) for i in range(count)]
    members = [d.add(note(i, b"/IRT %d 0 R /RT /Group" % c)) for i, c in enumerate(comments)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in comments) + b"]")
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in members) + b"]")
    d.write(path)


def replies_to_one(path, count):
    d = Doc()
    parent = d.add(note(0))
    refs = [parent] + [d.add(note(i, b"/IRT %d 0 R" % parent)) for i in range(1, count + 1)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def replies_on_other_pages(path, count):
    """A comment of 100 kB on the first page, answered once on each of
    `count` pages after it: each of them lists a copy of it."""
    d = Doc()
    parent = d.add(note(0, text=words(100 * 1000)))
    d.page(b"[%d 0 R]" % parent)
    for i in range(1, count + 1):
        d.page(b"[%d 0 R]" % d.add(note(i, b"/IRT %d 0 R" % parent)))
    d.write(path)


def fonts_not_installed(path, count):
    """Free-text comments without appearances, each in a font of its own
    that nobody installed: drawing them looks every name up."""
    d = Doc()
    refs = [d.add(b"<< /Type /Annot /Subtype /FreeText /Rect [10 10 200 200] /DA (/NoSuchFont%d 12 Tf 0 g) "
                  b"/Contents (text %d) >>" % (i, i)) for i in range(count)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def labelled_pages(path, count):
    """A note on each page and a label range of its own for each page: every
    page's label was looked up through the whole tree."""
    d = Doc()
    for i in range(count):
        d.page(b"[%d 0 R]" % d.add(note(i)))
    ranges = b" ".join(b"%d << /S /D /P (part %d-) >>" % (i, i) for i in range(count))
    d.objects[0] = b"<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [%s] >> >>" % ranges
    d.write(path)


def rich_text_pieces(path, length, pieces):
    """A measurement whose rich text is one long paragraph broken by many
    line breaks: each piece read the paragraph's first text again."""
    d = Doc()
    rc = b"<body><p>Rise/Drop = " + b"w" * length + b"<br/>x" * pieces + b"</p></body>"
    d.page(b"[%d 0 R]" % d.add(b"<< /Type /Annot /Subtype /Line /L [100 600 200 700] /Rect [100 600 200 700] "
                                 b"/T (Reviewer) /Contents (line) /RC (%s) >>" % rc))
    d.write(path)


def caret_colour_changes(path, count):
    """A caret whose appearance changes its fill colour `count` times: each
    change recoloured moved the rest of the appearance."""
    d = Doc()
    ap = d.add(stream(b"/BBox [0 0 10 10] /Filter /FlateDecode",
                      zlib.compress(b"0 0 1 rg 0 0 10 10 re f\n" * count, 9)))
    d.page(b"[%d 0 R]" % d.add(b"<< /Type /Annot /Subtype /Caret /Rect [100 600 120 620] /C [0.5 0.25 0.125] "
                                 b"/T (Reviewer) /Contents (caret) /AP << /N %d 0 R >> >>" % ap))
    d.write(path)


def listed_on_many_pages(path, count):
    """One comment of 100 kB that `count` pages list, each showing it."""
    d = Doc()
    one = d.add(note(0, text=words(100 * 1000)))
    for _ in range(count):
        d.page(b"[%d 0 R]" % one)
    d.write(path)


def listed_again_and_again(path, times):
    d = Doc()
    one = d.add(note(0, text=words(1 << 20)))
    d.page(b"[" + b" ".join([b"%d 0 R" % one] * times) + b"]")
    d.write(path)


def inflating_content(path):
    """A page content of 1 GiB of NULs under 200 comments (summary pages
    that continue the page place it again)."""
    d = Doc()
    contents = d.add(stream(b"/Filter /FlateDecode", deflated_zeros(1 << 30)))
    refs = [d.add(note(i)) for i in range(200)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]", contents)
    d.write(path)


def content_listed_again(path, times):
    """A page whose /Contents lists one stream of 64 MiB of NULs `times`
    times, under three comments: joined, more than one stream may hold."""
    d = Doc()
    contents = d.add(stream(b"/Filter /FlateDecode", deflated_zeros(64 << 20)))
    refs = [d.add(note(i)) for i in range(3)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]", None,
           b"/Contents [" + b" ".join([b"%d 0 R" % contents] * times) + b"]")
    d.write(path)


def markups_on_inflating_content(path):
    """50 highlights on a page whose content inflates to 256 MiB, as much as
    is decoded: the words under them are looked up in it, and the placed
    page copies it."""
    d = Doc()
    contents = d.add(stream(b"/Filter /FlateDecode", deflated_zeros(1 << 28)))
    refs = [d.add(b"<< /Type /Annot /Subtype /Highlight /Rect [10 10 100 30] "
                  b"/QuadPoints [10 30 100 30 10 10 100 10] /Contents (Highlight %d) >>" % i) for i in range(50)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]", contents)
    d.write(path)


def inflating_appearance(path):
    """200 comments sharing one appearance whose data inflates to 953 MB:
    the summary only copies it."""
    d = Doc()
    form = d.add(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Filter /FlateDecode",
                        deflated_zeros(953 * 1000 * 1000)))
    refs = [d.add(note(i, b"/AP << /N %d 0 R >>" % form)) for i in range(200)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def shared_appearance(path):
    """200 comments sharing one appearance of about a megabyte that draws a
    square (the rest is a comment of random digits, which does not
    compress): the summary copies it once."""
    d = Doc()
    noise = random.Random(7).randbytes(1 << 20).hex().encode()
    form = d.add(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Filter /FlateDecode",
                        zlib.compress(b"0 0 1 rg 2 2 16 16 re f\n%" + noise + b"\n", 9)))
    refs = [d.add(note(i, b"/AP << /N %d 0 R >>" % form)) for i in range(200)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


# ---- Small inputs: structure, numbers, configuration files ---------------

def pdf(objects, root=1):
    """A classic PDF of the object bodies, numbered from 1."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return bytes(out)


NOTE = b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (the note) /T (Reviewer) >>"


def page(parent=2, annots=b"[4 0 R]", box=b"[0 0 612 792]", extra=b""):
    return b"<< /Type /Page /Parent %d 0 R /MediaBox %s /Annots %s %s>>" % (parent, box, annots, extra)


def document(kids=b"[3 0 R]", count=1, page_body=None, annot=NOTE, more=()):
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids %s /Count %d >>" % (kids, count),
                page_body or page(), annot] + list(more))


def plain():
    return document()


def kids_integers():
    # 200,000 integers among the kids: none is a page.
    return document(kids=b"[3 0 R " + b" ".join(b"%d" % (i % 10) for i in range(200000)) + b"]")


def kids_loop():
    # The root lists itself beside the page.
    return document(kids=b"[2 0 R 3 0 R]")


def kids_shared_nodes():
    # Each level lists the next twice: 2^40 paths down to the page, in 40
    # small objects. What is left: the page from the root, and twice from
    # the last level (a page listed twice shows twice).
    levels = 40
    nodes = []
    first = 5
    for level in range(levels):
        number = first + level
        below = b"3 0 R" if level == levels - 1 else b"%d 0 R" % (number + 1)
        nodes.append(b"<< /Type /Pages /Kids [%s %s] /Count 1 >>" % (below, below))
    return document(kids=b"[3 0 R %d 0 R]" % first, page_body=page(), more=nodes)


def kids_too_deep():
    # A chain of 5,000 page tree nodes, the page at its end and beside it.
    depth = 5000
    first = 5
    nodes = []
    for level in range(depth):
        number = first + level
        below = b"[]" if level == depth - 1 else b"[%d 0 R]" % (number + 1)
        nodes.append(b"<< /Type /Pages /Kids %s /Count 0 >>" % below)
    return document(kids=b"[3 0 R %d 0 R]" % first, more=nodes)


def mediabox_huge():
    return document(page_body=page(box=b"[0 0 1e19 1e19]"))


def cropbox_2p63m1():
    # The largest integer qpdf reads, 2^63 once it is a float.
    return document(page_body=page(extra=b"/CropBox [0 0 9223372036854775807 792] "))


def rect_huge():
    return document(annot=b"<< /Type /Annot /Subtype /Square /Rect [0 0 1e19 9223372036854775807]"
                          b" /Contents (huge) /T (Reviewer) >>")


# Integers beyond 64 bits, which qpdf cannot read: viewers read them as
# real numbers and show the comment.
TWO_TO_THE_63 = b"9223372036854775808"


def rect_2p63():
    return document(annot=b"<< /Type /Annot /Subtype /Text /Rect [0 0 %s 10] /Contents (the note) >>" % TWO_TO_THE_63)


def mediabox_2p63():
    return document(page_body=page(box=b"[0 0 612 %s]" % TWO_TO_THE_63))


def flags_2p63():
    return document(annot=b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /F 9223372036854775812"
                          b" /Contents (the note) >>")


def kids_2p63():
    return document(kids=b"[3 0 R %s]" % TWO_TO_THE_63)


def object_stream_2p63():
    """Three notes in an object stream, the first with a /Rect of 2^63:
    qpdf loses it and both after it."""
    notes = [b"<< /Type /Annot /Subtype /Text /Rect [0 0 %s 10] /Contents (first) >>" % TWO_TO_THE_63,
             b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (second) >>",
             b"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (third) >>"]
    header = b" ".join(b"%d %d" % (4 + i, sum(len(n) + 1 for n in notes[:i])) for i in range(len(notes))) + b"\n"
    data = zlib.compress(header + b"".join(n + b"\n" for n in notes))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               page(annots=b"[4 0 R 5 0 R 6 0 R]"),
               b"<< /Type /ObjStm /N 3 /First %d /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream"
               % (len(header), len(data), data)]
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in zip((1, 2, 3, 7), objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    # A cross-reference stream: type, field 2, field 3 for objects 0 to 8.
    rows = [(0, 0, 255), (1, offsets[0], 0), (1, offsets[1], 0), (1, offsets[2], 0),
            (2, 7, 0), (2, 7, 1), (2, 7, 2), (1, offsets[3], 0), (1, len(out), 0)]
    table = b"".join(bytes([kind]) + field.to_bytes(4, "big") + bytes([index]) for kind, field, index in rows)
    xref = len(out)
    out += (b"8 0 obj\n<< /Type /XRef /Size 9 /W [1 4 1] /Root 1 0 R /Length %d >>\nstream\n%s\nendstream\nendobj\n"
            b"startxref\n%d\n%%%%EOF\n" % (len(table), table, xref))
    return bytes(out)


# ---- Configuration builders ------------------------------------------------

def fifo(name):
    def build(config):
        os.mkfifo(os.path.join(config, name), 0o600)
    return build


fifo_preferences = fifo("preferences.ini")
fifo_settings = fifo("settings.ini")
fifo_registry = fifo("registry.ini")


def fifo_password(config):
    os.mkfifo(os.path.join(os.path.dirname(config), "password"), 0o600)


def dev_zero_settings(config):
    os.symlink("/dev/zero", os.path.join(config, "settings.ini"))


def bad_line(name, section):
    def build(config):
        with open(os.path.join(config, name), "w") as f:
            f.write("[Other]\nKept=1\n[%s]\nthis line has no equals sign\n\xff\n" % section)
    return build


bad_line_preferences = bad_line("preferences.ini", "Annotix")
bad_line_settings = bad_line("settings.ini", "Annotix\\\\CSV")


def beyond_limit(name, section, line):
    """A configuration file of 1.5 MiB: more than is read of it."""
    def build(config):
        with open(os.path.join(config, name), "w") as f:
            f.write("[%s]\n" % section)
            for i in range(3 * (1 << 19) // len(line % 0) + 1):
                f.write(line % i)
    return build


big_preferences = beyond_limit("preferences.ini", "Other", "Key%d=1\n")
big_settings = beyond_limit("settings.ini", "Other", "Key%d=1\n")
big_registry = beyond_limit("registry.ini", "Software\\Other", "Value%d=4:01000000\n")


def small(make):
    """A maker of the bytes of a small file, as a maker of the file."""
    def write(path):
        with open(path, "wb") as f:
            f.write(make())
    write.small = True
    return write


# The PDF inputs by name: each writes its file at the path it is given.
PDF_INPUTS = {
    "comments-8000-one-page": lambda p: comments_on_one_page(p, 8000),
    "comments-30000-one-page": lambda p: comments_on_one_page(p, 30000),
    "comment-400k": long_comment,
    "markups-20000-one-page": lambda p: markups_on_one_page(p, 20000),
    "joined-emoji-20000": lambda p: joined_emoji(p, 20000),
    "optional-content-off-400k": lambda p: optional_content(p, 400000, 5000),
    "right-to-left-words-1m": lambda p: right_to_left_words(p, 150000),
    "right-to-left-open-bracket-1m": lambda p: right_to_left_words(p, 150000, "("),
    "ideographs-1m": lambda p: ideographs(p, 125000),
    "reply-chain-4000": lambda p: reply_chain(p, 4000),
    "reply-chain-20000": lambda p: reply_chain(p, 20000),
    "reply-chain-every-other-60000": lambda p: reply_chain_every_other(p, 60000),
    "group-members-of-other-pages-60000": lambda p: group_members_of_other_pages(p, 60000),
    "replies-20000": lambda p: replies_to_one(p, 20000),
    "annot-listed-20000": lambda p: listed_again_and_again(p, 20000),
    "fonts-not-installed-5000": lambda p: fonts_not_installed(p, 5000),
    "replies-on-2000-other-pages": lambda p: replies_on_other_pages(p, 2000),
    "page-labels-20000": lambda p: labelled_pages(p, 20000),
    "rich-text-pieces-45000": lambda p: rich_text_pieces(p, 800000, 45000),
    "caret-colour-changes-1m": lambda p: caret_colour_changes(p, 1000000),
    "annot-on-2000-pages": lambda p: listed_on_many_pages(p, 2000),
    "content-inflates-1g": inflating_content,
    "appearance-inflates-953m": inflating_appearance,
    "appearance-shared-200": shared_appearance,
    "markups-on-256m-content": markups_on_inflating_content,
    "content-listed-100": lambda p: content_listed_again(p, 100),
    "plain": small(plain),
    "kids-integers": small(kids_integers),
    "kids-loop": small(kids_loop),
    "kids-shared-nodes": small(kids_shared_nodes),
    "kids-too-deep": small(kids_too_deep),
    "mediabox-1e19": small(mediabox_huge),
    "cropbox-2p63m1": small(cropbox_2p63m1),
    "rect-1e19": small(rect_huge),
    "rect-2p63": small(rect_2p63),
    "mediabox-2p63": small(mediabox_2p63),
    "flags-2p63": small(flags_2p63),
    "kids-2p63": small(kids_2p63),
    "object-stream-2p63": small(object_stream_2p63),
}

# The configuration folders by name: each prepares the folder it is given.
CONFIGS = {
    "fifo-preferences": fifo_preferences,
    "fifo-settings": fifo_settings,
    "fifo-registry": fifo_registry,
    "fifo-password": fifo_password,
    "dev-zero-settings": dev_zero_settings,
    "bad-line-preferences": bad_line_preferences,
    "bad-line-settings": bad_line_settings,
    "big-preferences": big_preferences,
    "big-settings": big_settings,
    "big-registry": big_registry,
}


def main():
    parser = argparse.ArgumentParser(description="Makes the PDF inputs of the hostile table, as OUT_DIR/NAME.pdf.")
    parser.add_argument("--seeds", action="store_true", help="only the small inputs (the fuzz seeds)")
    parser.add_argument("out", metavar="OUT_DIR")
    parser.add_argument("names", metavar="NAME", nargs="*", default=[], help="these inputs only (default: all)")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in PDF_INPUTS]
    if unknown:
        parser.error("no input named %s (the inputs: %s)" % (", ".join(unknown), ", ".join(sorted(PDF_INPUTS))))
    names = args.names or sorted(n for n, make in PDF_INPUTS.items() if not args.seeds or getattr(make, "small", False))
    os.makedirs(args.out, exist_ok=True)
    for name in names:
        PDF_INPUTS[name](os.path.join(args.out, name + ".pdf"))


if __name__ == "__main__":
    main()
