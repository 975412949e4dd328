#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Draws the icons packaging/icons/tavrin-SIZE.png, 48, 128 and 256 pixels:
# Tavrin's scene in a 128-unit square, the green reference frame from
# (-200, -200) to (400, 200) at a fifth of its size and the red marker
# polygon at rest drawn larger (0.45), so that it still reads at small
# sizes, over the frame as the depth rule has it. Run by hand after changing
# the shapes; the output is the same bytes every time.
import struct
import zlib
from pathlib import Path

SAMPLES = 4  # per axis, for smooth edges

POLYGON = [(48.5, 59.5), (89, 55), (66.5, 41.5), (66.5, 19), (53, 50.5)]


def in_polygon(x, y):
    inside = False
    j = len(POLYGON) - 1
    for i, (xi, yi) in enumerate(POLYGON):
        xj, yj = POLYGON[j]
        if (yi > y) != (yj > y) and x < xj + (y - yj) * (xi - xj) / (yi - yj):
            inside = not inside
        j = i
    return inside


def in_frame_line(x, y):
    outer = 2 <= x <= 126 and 22 <= y <= 106
    inner = 6 < x < 122 and 26 < y < 102
    return outer and not inner


def in_rounded_square(x, y):
    r = 16
    cx = min(max(x, r), 128 - r)
    cy = min(max(y, r), 128 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour(x, y):
    if not in_rounded_square(x, y):
        return None
    if in_polygon(x, y):
        return (255, 0, 0)
    if in_frame_line(x, y):
        return (0, 255, 0)
    return (0, 0, 0)


def draw(size):
    scale = size / 128
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour((px + (sx + 0.5) / SAMPLES) / scale, (py + (sy + 0.5) / SAMPLES) / scale)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            n = SAMPLES * SAMPLES
            alpha = acc[3] // n
            if alpha == 0:
                row += bytes(4)
            else:
                covered = acc[3] // 255
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, alpha])
        rows.append(bytes(row))


    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    out = Path(__file__).resolve().parent.parent / "packaging" / "icons" / f"tavrin-{size}.png"
    out.write_bytes(png)
    print(f"wrote {out}")


for size in (48, 128, 256):
    draw(size)
