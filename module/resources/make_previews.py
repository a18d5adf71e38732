#!/usr/bin/env python3
"""Draws the five layout previews of the summary dialog into previews/.

Each is a 168 x 123 pixel, 24-bit, bottom-up BMP file, the form a BITMAP
resource takes. Run from anywhere: python3 make_previews.py. The output is the
same bytes on every run, so the committed files can be checked against it.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "previews")

WIDTH, HEIGHT = 168, 123

BACKGROUND = (234, 237, 241)
PAPER = (255, 255, 255)
EDGE = (168, 172, 178)
SHADOW = (40, 48, 60)
TEXT = (196, 200, 206)
HEADER = (128, 134, 142)
TITLE = (84, 90, 98)
FRAME = (214, 218, 224)
PICTURE = (184, 200, 220)
PICTURE_EDGE = (112, 134, 162)
NOTE = (250, 205, 40)
NOTE_EDGE = (150, 115, 20)
CONNECTOR = (222, 58, 42)
BADGE = (38, 98, 190)
BADGE_TEXT = (255, 255, 255)

# 3 x 5 digit glyphs, '#' for a set pixel.
DIGITS = {
    1: [".#.", "##.", ".#.", ".#.", "###"],
    2: ["###", "..#", "###", "#..", "###"],
    3: ["###", "..#", ".##", "..#", "###"],
}


class Canvas:
    """RGB pixels, top row first; coordinates are pixel indices, y downwards."""

    def __init__(self):
        self.px = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    def blend(self, x, y, c, alpha=1.0):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT and alpha > 0:
            old = self.px[y][x]
            self.px[y][x] = tuple(round(o + (n - o) * min(alpha, 1.0)) for o, n in zip(old, c))

    def fill(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.blend(xx, yy, c)

    def frame(self, x, y, w, h, c):
        self.fill(x, y, w, 1, c)
        self.fill(x, y + h - 1, w, 1, c)
        self.fill(x, y, 1, h, c)
        self.fill(x + w - 1, y, 1, h, c)

    def line(self, x0, y0, x1, y1, c, width=1.0):
        """An anti-aliased line between pixel centres."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        reach = width / 2 + 1
        for y in range(int(min(y0, y1) - reach), int(max(y0, y1) + reach) + 1):
            for x in range(int(min(x0, x1) - reach), int(max(x0, x1) + reach) + 1):
                t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
                d = ((x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2) ** 0.5
                self.blend(x, y, c, width / 2 + 0.5 - d)

    def dot(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                self.blend(x, y, c, r + 0.5 - d)

    def shadow(self, x, y, w, h):
        """A soft shadow below and right of the rectangle: a blurred copy of it."""
        mask = [[0.0] * WIDTH for _ in range(HEIGHT)]
        for yy in range(y + 2, y + h + 2):
            for xx in range(x + 1, x + w + 1):
                if 0 <= xx < WIDTH and 0 <= yy < HEIGHT:
                    mask[yy][xx] = 1.0
        for _ in range(2):
            mask = blur(mask)
        for yy in range(HEIGHT):
            for xx in range(WIDTH):
                self.blend(xx, yy, SHADOW, 0.30 * mask[yy][xx])

    def bmp(self):
        stride = (WIDTH * 3 + 3) & ~3
        pad = b"\0" * (stride - WIDTH * 3)
        rows = [bytes(v for r, g, b in row for v in (b, g, r)) + pad for row in reversed(self.px)]
        image = b"".join(rows)
        info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
        offset = 14 + len(info)
        header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
        return header + info + image


def blur(mask):
    """A 5 x 5 box blur, in two passes."""
    def run(values):
        n = len(values)
        return [sum(values[max(0, i - 2):min(n, i + 3)]) / 5 for i in range(n)]
    rows = [run(row) for row in mask]
    columns = [run([rows[y][x] for y in range(HEIGHT)]) for x in range(WIDTH)]
    return [[columns[x][y] for x in range(WIDTH)] for y in range(HEIGHT)]


def page(c, x, y, w, h):
    c.shadow(x, y, w, h)
    c.fill(x, y, w, h, PAPER)
    c.frame(x, y, w, h, EDGE)


def text_lines(c, x, y, w, count, last=0.6):
    """Lines of grey text, 5 pixels apart; the last is shorter, ending a paragraph."""
    for i in range(count):
        c.fill(x, y + 5 * i, w if i < count - 1 else round(w * last), 2, TEXT)


def badge(c, x, y, number):
    c.fill(x, y, 7, 9, BADGE)
    for row, bits in enumerate(DIGITS[number]):
        for col, bit in enumerate(bits):
            if bit == "#":
                c.blend(x + 2 + col, y + 2 + row, BADGE_TEXT)


def picture(c, x, y, w, h, number=None):
    c.fill(x, y, w, h, PICTURE)
    c.frame(x, y, w, h, PICTURE_EDGE)
    c.line(x + 1, y + 1, x + w - 2, y + h - 2, PICTURE_EDGE)
    c.line(x + 1, y + h - 2, x + w - 2, y + 1, PICTURE_EDGE)
    if number:
        badge(c, x + 2, y + 2, number)


def source_page(c, x, y, w, numbered):
    """The placed source page: a heading, text and three pictures.

    Gives the point each picture's connector starts from, in the order of the
    pictures' comments."""
    inner = w - 14
    left = x + 7
    half = inner // 2 - 2
    c.fill(left, y + 7, round(inner * 0.55), 3, HEADER)
    picture(c, left, y + 15, half, 19, 1 if numbered else None)
    text_lines(c, left + half + 4, y + 16, inner - half - 4, 4)
    text_lines(c, left, y + 39, inner, 3)
    picture(c, left + inner - half, y + 56, half, 17, 2 if numbered else None)
    text_lines(c, left, y + 57, inner - half - 4, 4)
    text_lines(c, left + half + 4, y + 79, inner - half - 4, 3)
    picture(c, left, y + 78, half, 13, 3 if numbered else None)
    return [(left + half - 1, y + 24), (left + inner - 1, y + 64), (left + half - 1, y + 84)]


def entry(c, x, y, w, marker, lines):
    """One comment of the list: its icon or number, a header line and the text.

    Gives the point a connector ends at."""
    if marker:
        badge(c, x, y - 3, marker)
    else:
        c.fill(x, y - 2, 7, 6, NOTE)
        c.frame(x, y - 2, 7, 6, NOTE_EDGE)
    c.fill(x + 10, y, round((w - 10) * 0.7), 2, HEADER)
    text_lines(c, x + 10, y + 5, w - 10, lines)
    return (x - 1, y + 1)


def comment_list(c, x, y, w, numbered):
    """The comment list: a title and three comments. Gives the connectors' ends."""
    c.fill(x, y, round(w * 0.8), 3, TITLE)
    ends = []
    for i, (top, lines) in enumerate([(15, 3), (41, 4), (72, 2)]):
        ends.append(entry(c, x, y + top, w, i + 1 if numbered else None, lines))
    return ends


def connect(c, starts, ends):
    for (x0, y0), (x1, y1) in zip(starts, ends):
        c.line(x0, y0, x1, y1, CONNECTOR, 1.2)
        c.dot(x0, y0, 1.3, CONNECTOR)
        c.dot(x1, y1, 1.3, CONNECTOR)


def comments_only(c):
    x, y, w, h = 48, 12, 72, 97
    page(c, x, y, w, h)
    left, inner = x + 7, w - 14
    c.fill(left, y + 7, round(inner * 0.8), 3, TITLE)
    top = y + 17
    for group in [(2, 2), (3,)]:
        c.fill(left, top, round(inner * 0.35), 2, TITLE)
        top += 9
        for count in group:
            entry(c, left, top, inner, None, count)
            top += 5 * count + 8
        top += 2


def separate_pages(connectors):
    def draw(c):
        page(c, 8, 12, 72, 97)
        page(c, 88, 12, 72, 97)
        starts = source_page(c, 8, 12, 72, not connectors)
        ends = comment_list(c, 95, 19, 58, not connectors)
        if connectors:
            connect(c, starts, ends)
    return draw


def single_page(connectors):
    def draw(c):
        x, y, w, h = 6, 6, 156, 109
        page(c, x, y, w, h)
        c.frame(x + 5, y + 5, 74, h - 10, FRAME)
        starts = source_page(c, x + 6, y + 6, 72, not connectors)
        ends = comment_list(c, x + 90, y + 13, w - 97, not connectors)
        if connectors:
            connect(c, starts, ends)
    return draw


PREVIEWS = [
    ("IDB_LAYOUT_COMMENTS_ONLY", "layout_comments_only", comments_only),
    ("IDB_LAYOUT_CONNECTORS_SEPARATE", "layout_connectors_separate", separate_pages(True)),
    ("IDB_LAYOUT_NUMBERS_SEPARATE", "layout_numbers_separate", separate_pages(False)),
    ("IDB_LAYOUT_CONNECTORS_SINGLE", "layout_connectors_single", single_page(True)),
    ("IDB_LAYOUT_NUMBERS_SINGLE", "layout_numbers_single", single_page(False)),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for _, name, draw in PREVIEWS:
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(OUT, name + ".bmp"), "wb") as f:
            f.write(canvas.bmp())
    # The resource script's lines, ids named as in annotix_ui/resource.h.
    for symbol, name, _ in PREVIEWS:
        print("BITMAP %s previews/%s.bmp" % (symbol, name))


if __name__ == "__main__":
    main()
