#!/usr/bin/env python3
"""Writes the BMP files of the dialog tests: each layout the bitmap reader
takes, with colours a test can predict (see colour() and the palettes)."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def colour(x, y):
    return (40 * x + 10, 60 * y + 20, 200 - 30 * x)  # red, green, blue


def info_header(width, height, bits, compression=0, used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 2835, 2835, used, 0)


def with_file_header(dib, pixel_offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + pixel_offset) + dib


def rows(width, height, bits, pixel, bottom_up=True):
    stride = (width * bits + 31) // 32 * 4
    out = b""
    order = range(height - 1, -1, -1) if bottom_up else range(height)
    for y in order:
        row = bytearray()
        if bits == 24:
            for x in range(width):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
        elif bits == 16:
            for x in range(width):
                row += struct.pack("<H", pixel(x, y))
        else:
            value, filled = 0, 0
            for x in range(width):
                value = (value << bits) | pixel(x, y)
                filled += bits
                if filled == 8:
                    row.append(value)
                    value, filled = 0, 0
            if filled:
                row.append(value << (8 - filled))
        out += bytes(row) + b"\0" * (stride - len(row))
    return out


def main():
    # 5 by 3, 24 bits, bottom-up: every row carries a byte of padding.
    dib = info_header(5, 3, 24) + rows(5, 3, 24, colour)
    rgb24 = with_file_header(dib, 40)
    (HERE / "rgb24.bmp").write_bytes(rgb24)
    # The same cut off in its last row.
    (HERE / "truncated.bmp").write_bytes(rgb24[:-7])
    # 4 by 2, 8 bits with a palette of three, top-down, without a file header.
    palette = [(255, 0, 0), (0, 128, 0), (0, 0, 255)]
    quads = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    (HERE / "pal8.dib").write_bytes(info_header(4, -2, 8, used=3) + quads +
                                    rows(4, 2, 8, lambda x, y: (x + y) % 3, bottom_up=False))
    # 9 by 2, 1 bit: black and white stripes across a byte boundary.
    mono = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    (HERE / "mono1.bmp").write_bytes(with_file_header(info_header(9, 2, 1) + mono +
                                                      rows(9, 2, 1, lambda x, y: (x + y) % 2), 48))
    # 2 by 2, 16 bits 5-6-5 with the masks after the header.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    pixels = {(0, 0): 0xF800, (1, 0): 0x07E0, (0, 1): 0x001F, (1, 1): 0xFFFF}
    (HERE / "rgb565.bmp").write_bytes(with_file_header(info_header(2, 2, 16, compression=3) + masks +
                                                       rows(2, 2, 16, lambda x, y: pixels[(x, y)]), 52))


if __name__ == "__main__":
    main()
