#!/usr/bin/env python3
"""Writes the program icon as files from the XPM images the program draws
itself with (src/resources/program_icon.xpm.h): a Windows .ico with every size
for the executable's resource, and one PNG per size for the Linux desktop
entry. Run it after changing the XPM images and commit what it writes; the
build uses the committed files, so it needs no image tools.

Usage: make-icons.py [OUTPUT_FOLDER]   (default: src/resources)
"""

import re
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
XPM_HEADER = ROOT / "src/resources/program_icon.xpm.h"


def read_xpm_images(text):
    """Each `static const char* const Name[] = {...}` array as a list of rows
    of (r, g, b, a) pixels, largest first."""
    images = []
    for body in re.findall(r"\[\]\s*=\s*\{(.*?)\};", text, re.S):
        lines = re.findall(r'"([^"]*)"', body)
        width, height, colours, per_pixel = map(int, lines[0].split()[:4])
        palette = {}
        for line in lines[1 : 1 + colours]:
            key, value = line[:per_pixel], line[per_pixel:].split()
            colour = value[value.index("c") + 1]
            if colour.lower() == "none":
                palette[key] = (0, 0, 0, 0)
            else:
                rgb = int(colour.lstrip("#"), 16)
                palette[key] = (rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255, 255)
        rows = [
            [palette[row[x * per_pixel : (x + 1) * per_pixel]] for x in range(width)]
            for row in lines[1 + colours : 1 + colours + height]
        ]
        if len(rows) != height or any(len(row) != width for row in rows):
            raise ValueError(f"an XPM image does not have its declared size {width}x{height}")
        images.append(rows)
    if not images:
        raise ValueError(f"no XPM image found in {XPM_HEADER}")
    return sorted(images, key=len, reverse=True)


def ico_bitmap(rows):
    """One icon image as Windows stores it: a BITMAPINFOHEADER of double
    height, bottom-up 32-bit BGRA pixels, then the 1-bit AND mask whose rows
    are padded to 4 bytes (set bits are transparent)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def ico_file(images):
    entries, data = b"", b""
    offset = 6 + 16 * len(images)
    for rows in images:
        bitmap = ico_bitmap(rows)
        size = len(rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(bitmap), offset + len(data))
        data += bitmap
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def png_file(rows):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "src/resources"
    images = read_xpm_images(XPM_HEADER.read_text(encoding="utf-8"))
    (output / "program_icon.ico").write_bytes(ico_file(images))
    for rows in images:
        (output / f"program_icon_{len(rows)}.png").write_bytes(png_file(rows))


if __name__ == "__main__":
    main()
