#!/usr/bin/env python3
"""Draws the comment type icons (12 x 12 RGBA, one 16 x 16) into icons/.

Run from anywhere: python3 make_icons.py. The output is the same bytes on
every run, so the committed PNG files can be checked against it.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")

INK = (40, 40, 40, 255)
NOTE = (250, 205, 40, 255)
BLUE = (40, 100, 200, 255)
RED = (210, 40, 40, 255)
GREEN = (40, 150, 60, 255)
MARK = (255, 230, 0, 160)
PAPER = (255, 255, 255, 255)


class Canvas:
    def __init__(self, size=12):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def box(self, x0, y0, x1, y1, c, fill=None):
        if fill:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.dot(x, y, fill)
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def ring(self, cx, cy, r, c):
        for y in range(self.size):
            for x in range(self.size):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6:
                    self.dot(x, y, c)

    def poly(self, points, c, closed=True):
        pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
        for (x0, y0), (x1, y1) in pairs:
            self.line(x0, y0, x1, y1, c)

    def text_lines(self, x0, x1, rows, c):
        for y in rows:
            self.line(x0, y, x1, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def note(c):
    c.box(1, 1, 10, 8, INK, NOTE)
    c.poly([(3, 8), (3, 11), (6, 8)], INK, closed=False)
    c.text_lines(3, 8, [3, 5], INK)


def free_text(c):
    c.box(0, 1, 11, 10, BLUE, PAPER)
    c.line(3, 3, 8, 3, INK)
    c.line(5, 3, 5, 8, INK)
    c.line(6, 3, 6, 8, INK)


def line(c):
    c.line(1, 10, 10, 1, INK)
    c.poly([(7, 1), (10, 1), (10, 4)], INK, closed=False)


def square(c):
    c.box(1, 1, 10, 10, RED)


def circle(c):
    c.ring(5.5, 5.5, 4.6, RED)


def polygon(c):
    c.poly([(5, 0), (11, 4), (9, 11), (2, 11), (0, 4)], RED)


def polyline(c):
    c.poly([(0, 10), (3, 3), (7, 8), (11, 1)], RED, closed=False)


def highlight(c):
    c.box(0, 3, 11, 8, MARK, MARK)
    c.text_lines(2, 9, [5, 6], INK)


def underline(c):
    c.text_lines(1, 10, [3, 5, 7], INK)
    c.line(0, 10, 11, 10, GREEN)


def squiggly(c):
    c.text_lines(1, 10, [2, 4, 6], INK)
    c.poly([(0, 10), (2, 8), (4, 10), (6, 8), (8, 10), (10, 8), (11, 9)], GREEN, closed=False)


def strikeout(c):
    c.text_lines(1, 10, [2, 9], INK)
    c.text_lines(1, 10, [5], INK)
    c.line(0, 6, 11, 6, RED)


def stamp(c):
    c.box(4, 0, 7, 5, INK, INK)
    c.box(1, 6, 10, 8, INK, RED)
    c.line(0, 10, 11, 10, INK)


def caret(c):
    c.poly([(1, 10), (5, 2), (6, 2), (10, 10)], BLUE, closed=False)


def ink(c):
    c.poly([(0, 9), (2, 5), (4, 8), (6, 3), (8, 7), (10, 1), (11, 2)], BLUE, closed=False)


def file_attachment(c):
    c.poly([(6, 1), (3, 4), (3, 9), (5, 11), (7, 9), (7, 4), (6, 3), (5, 4), (5, 8)], INK, closed=False)


def comment16(c):
    c.box(1, 1, 14, 10, INK, NOTE)
    c.poly([(4, 10), (4, 14), (8, 10)], INK, closed=False)
    c.text_lines(3, 12, [4, 7], INK)


def projection(c):
    c.poly([(1, 4), (6, 1), (11, 4), (6, 7)], INK)
    c.line(1, 4, 1, 8, INK)
    c.line(11, 4, 11, 8, INK)
    c.line(6, 7, 6, 11, INK)
    c.poly([(1, 8), (6, 11), (11, 8)], INK, closed=False)


def markup(letter):
    def draw(c):
        projection(c)
        letter(c)
    return draw


def length_mark(c):
    c.line(2, 6, 10, 6, RED)


def area_mark(c):
    c.box(4, 3, 8, 6, RED, MARK)


def perimeter_mark(c):
    c.box(3, 3, 9, 7, RED)


def radius_mark(c):
    c.ring(6, 5, 2.5, RED)
    c.line(6, 5, 8, 5, RED)


ICONS = [
    ("IDI_KIND_TEXT", "note", note),
    ("IDI_KIND_FREE_TEXT", "free_text", free_text),
    ("IDI_KIND_LINE", "line", line),
    ("IDI_KIND_SQUARE", "square", square),
    ("IDI_KIND_CIRCLE", "circle", circle),
    ("IDI_KIND_POLYGON", "polygon", polygon),
    ("IDI_KIND_POLYLINE", "polyline", polyline),
    ("IDI_KIND_HIGHLIGHT", "highlight", highlight),
    ("IDI_KIND_UNDERLINE", "underline", underline),
    ("IDI_KIND_SQUIGGLY", "squiggly", squiggly),
    ("IDI_KIND_STRIKEOUT", "strikeout", strikeout),
    ("IDI_KIND_STAMP", "stamp", stamp),
    ("IDI_KIND_CARET", "caret", caret),
    ("IDI_KIND_INK", "ink", ink),
    ("IDI_KIND_FILE_ATTACHMENT", "file_attachment", file_attachment),
    ("IDI_COMMENT_SMALL", "comment16", comment16),
    ("IDI_KIND_PROJECTION", "projection", projection),
    ("IDI_MARKUP_LENGTH", "markup_length", markup(length_mark)),
    ("IDI_MARKUP_AREA", "markup_area", markup(area_mark)),
    ("IDI_MARKUP_PERIMETER", "markup_perimeter", markup(perimeter_mark)),
    ("IDI_MARKUP_RADIUS", "markup_radius", markup(radius_mark)),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for symbol, name, draw in ICONS:
        canvas = Canvas(16 if symbol == "IDI_COMMENT_SMALL" else 12)
        draw(canvas)
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(canvas.png())
    # The resource script's lines, ids named as in annotix_ui/resource.h.
    for symbol, name, _ in ICONS:
        print("PNG %s icons/%s.png" % (symbol, name))


if __name__ == "__main__":
    main()
