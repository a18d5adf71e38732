#!/usr/bin/env python3
"""Writes the hostile fixtures of cases.tsv into a folder.

Each fixture is a small file that once cost far more than its size: a
structure repeated or nested until a loop over it turned quadratic, or data
that inflates to a gigabyte. They are made here, not committed, so that the
table shows what each one is.

    make_hostile.py OUT_DIR [NAME...]
"""
import os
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


def reply_chain(path, count):
    d = Doc()
    first = len(d.objects) + 1
    refs = [d.add(note(0))]
    for i in range(1, count + 1):
        refs.append(d.add(note(i, b"/IRT %d 0 R" % (first + i - 1))))
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
    d.write(path)


def replies_to_one(path, count):
    d = Doc()
    parent = d.add(note(0))
    refs = [parent] + [d.add(note(i, b"/IRT %d 0 R" % parent)) for i in range(1, count + 1)]
    d.page(b"[" + b" ".join(b"%d 0 R" % r for r in refs) + b"]")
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


FIXTURES = {
    "comments-8000-one-page": lambda p: comments_on_one_page(p, 8000),
    "comments-30000-one-page": lambda p: comments_on_one_page(p, 30000),
    "comment-400k": long_comment,
    "reply-chain-4000": lambda p: reply_chain(p, 4000),
    "reply-chain-20000": lambda p: reply_chain(p, 20000),
    "replies-20000": lambda p: replies_to_one(p, 20000),
    "annot-listed-20000": lambda p: listed_again_and_again(p, 20000),
    "content-inflates-1g": inflating_content,
    "appearance-inflates-953m": inflating_appearance,
    "markups-on-256m-content": markups_on_inflating_content,
}


def main():
    out = sys.argv[1]
    names = sys.argv[2:] or sorted(FIXTURES)
    os.makedirs(out, exist_ok=True)
    for name in names:
        FIXTURES[name](os.path.join(out, name + ".pdf"))


if __name__ == "__main__":
    main()
