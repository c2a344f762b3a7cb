#!/usr/bin/env python3
"""Packs the program's PNG pictures into one Windows .ico.

Pictures up to 48 px go in as 32-bit device-independent bitmaps, the classic
icon image that every Windows version and Wine draw the same; 256 px goes in
as PNG, as Windows keeps its large icons. Only what the committed pictures
are is read: 8-bit RGB or RGBA PNGs without interlacing.

usage: IconFromPngs.py OUTPUT.ico PICTURE.png...
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {2: 3, 6: 4}  # colour type: RGB, RGBA


def fail(message):
    sys.exit(f"IconFromPngs.py: {message}")


def chunks(png):
    at = len(PNG_SIGNATURE)
    while at < len(png):
        length, kind = struct.unpack_from(">I4s", png, at)
        yield kind, png[at + 8:at + 8 + length]
        at += 12 + length


def decode(png, path):
    """Rows of (r, g, b, a) from an 8-bit RGB(A) PNG."""
    if png[:8] != PNG_SIGNATURE:
        fail(f"{path} is not a PNG picture")
    header = dict(chunks(png))[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in CHANNELS or interlace:
        fail(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    channels = CHANNELS[colour]
    raw = zlib.decompress(b"".join(data for kind, data in chunks(png) if kind == b"IDAT"))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                fail(f"{path}: unknown row filter {kind}")
        rows.append([tuple(row[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = row
    return width, height, rows


def bitmap(width, height, rows):
    """A 32-bit icon image: header, bottom-up BGRA pixels, an empty AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_stride = ((width + 31) // 32) * 4
    return header + pixels + bytes(mask_stride * height)


def main():
    if len(sys.argv) < 3:
        fail("usage: IconFromPngs.py OUTPUT.ico PICTURE.png...")
    images = []
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            png = f.read()
        width, height, rows = decode(png, path)
        if not (1 <= width <= 256 and 1 <= height <= 256):
            fail(f"{path} is {width}x{height}; an icon image is at most 256x256")
        images.append((width, height, png if width > 48 else bitmap(width, height, rows)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = data = b""
    for width, height, image in images:
        # 256 is written as 0 in the directory's one-byte fields.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), offset)
        data += image
        offset += len(image)
    with open(sys.argv[1], "wb") as f:
        f.write(header + entries + data)


if __name__ == "__main__":
    main()
