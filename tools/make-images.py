#!/usr/bin/env python3
"""Writes the program's small images: the icons of the category tree and the
picture of the login window, each as a PNG and a twice as large @2x PNG.

    tools/make-images.py [SRC_DIR]    (default: the src/ beside this script)

Each image is a list of shapes (filled, then outlined) on a grid of image
pixels, rendered with 8 x 8 samples a pixel. The results are committed; run
this again only to change an image.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SAMPLES = 8  # per pixel and axis


def rect(x, y, w, h):
    cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2, h / 2

    def distance(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)
    return distance


def rounded_rect(x, y, w, h, r):
    inner = rect(x + r, y + r, w - 2 * r, h - 2 * r)
    return lambda px, py: inner(px, py) - r


def circle(x, y, d):
    cx, cy, r = x + d / 2, y + d / 2, d / 2
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def polygon(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def distance(px, py):
        nearest = math.inf
        inside = False
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)))
            nearest = min(nearest, math.hypot(px - ax - t * ex, py - ay - t * ey))
            if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
                inside = not inside
        return -nearest if inside else nearest
    return distance


def union(*shapes):
    return lambda px, py: min(shape(px, py) for shape in shapes)


def render(width, height, scale, layers):
    """layers: (shape, fill colour or None, outline colour, outline width), drawn in order."""
    rows = []
    for y in range(height * scale):
        row = bytearray([0])  # PNG filter: none
        for x in range(width * scale):
            red = green = blue = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = (x + (sx + 0.5) / SAMPLES) / scale
                    py = (y + (sy + 0.5) / SAMPLES) / scale
                    colour = None
                    for shape, fill, outline, pen in layers:
                        d = shape(px, py)
                        if abs(d) <= pen / 2:
                            colour = outline
                        elif d < 0 and fill:
                            colour = fill
                    if colour:
                        red, green, blue, covered = red + colour[0], green + colour[1], blue + colour[2], covered + 1
            if covered:
                row += bytes([round(red / covered), round(green / covered), round(blue / covered),
                              round(255 * covered / SAMPLES ** 2)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


FOLDER_LINE = (150, 110, 20)
FOLDER = [
    (rounded_rect(1.5, 3.5, 6, 3, 1), (235, 190, 80), FOLDER_LINE, 1),  # the tab
    (rect(1.5, 4.5, 13, 9), (235, 190, 80), FOLDER_LINE, 1),
]
OPEN_FOLDER = FOLDER + [
    (polygon([(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (1.5, 13.5)]), (250, 220, 120), FOLDER_LINE, 1),
]


def person(x, colour):
    line = (30, 70, 140)
    return [(circle(x + 2, 1.5, 5), colour, line, 1), (rounded_rect(x, 7.5, 9, 7, 3), colour, line, 1)]


CUSTOMERS = person(6, (120, 170, 240)) + person(1, (70, 130, 220))


def bubble(x, y, w, h, tip, fill):
    """A speech bubble: a rounded body and a tail from its lower edge to the tip."""
    tail = polygon([(x + w * 0.3, y + h - 1), tip, (x + w * 0.55, y + h - 1)])
    return (union(rounded_rect(x, y, w, h, 5), tail), fill, (40, 80, 160), 1.2)


SPEECH_BUBBLES = [bubble(1, 2, 22, 15, (5, 23), (120, 170, 240)), bubble(10, 12, 21, 14, (26, 32), (250, 210, 90))]

IMAGES = {
    "mainwindow/images/category-root.png": (16, 16, CUSTOMERS),
    "mainwindow/images/category.png": (16, 16, FOLDER),
    "mainwindow/images/category-open.png": (16, 16, OPEN_FOLDER),
    "operators/images/login.png": (33, 34, SPEECH_BUBBLES),
}


def main():
    src = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    for name, (width, height, layers) in IMAGES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            path = src / name.replace(".png", suffix + ".png")
            path.write_bytes(png(width * scale, height * scale, render(width, height, scale, layers)))
            print(path)


if __name__ == "__main__":
    main()
