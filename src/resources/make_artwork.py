#!/usr/bin/env python3
"""Draws the program's small pictures and writes them as Windows image files.

lamps.bmp   the lamp strip: five 16x16 cells (green, orange, red, blue, grey),
            each a round lamp lit from its upper left, 256-colour BMP
blank.cur   a 32x32 cursor whose every pixel is transparent

Run it from this folder after changing a shade or the lamp shape; the files
it writes are committed, and the build embeds them.
"""
import math
import struct

SHADES = [  # brightest (highlight, 3 px) first, then the body (11 px), down to the rim
    ["42FF42", "00D600", "009400", "008C00", "006300", "004A00", "003100", "001800", "001000"],
    ["FF9C00", "DE7B00", "A55800", "6B3900", "633900", "522900", "311800", "180800", "100800"],
    ["FF0000", "C00000", "8D0000", "520000", "420000", "290000", "100000"],
    ["6384FF", "006BFF", "0042CE", "003173", "00215A", "001839", "000821", "000810"],
    ["636363", "424242", "313131", "181818", "101010"],
]
CENTRE = (8, 7)


def lamp_pixels(radius):
    """Pixels of the disc, ordered from the highlight at the upper left outwards."""
    cx, cy = CENTRE
    disc = [(x, y) for y in range(16) for x in range(16)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius]
    hx, hy = cx - 1.6, cy - 1.6
    return sorted(disc, key=lambda p: (math.hypot(p[0] - hx, p[1] - hy), p[1], p[0]))


def draw_cell(shades, radius):
    cell = {}
    order = lamp_pixels(radius)
    counts = [3, 11]
    rest = len(order) - sum(counts)
    rings = len(shades) - 2
    counts += [rest // rings + (1 if i < rest % rings else 0) for i in range(rings)]
    i = 0
    for shade, n in zip(shades, counts):
        for p in order[i:i + n]:
            cell[p] = shade
        i += n
    return cell


def lamps_bmp():
    palette = ["000000"] + [s for shades in SHADES for s in shades]
    index = {c: i for i, c in enumerate(palette)}
    width, height = 80, 16
    pixels = [[0] * width for _ in range(height)]
    for c, shades in enumerate(SHADES):
        cell = draw_cell(shades, 3.5 if c == 4 else 4.5)
        for (x, y), shade in cell.items():
            pixels[y][c * 16 + x] = index[shade]
    pal = b"".join(bytes([int(c[4:6], 16), int(c[2:4], 16), int(c[0:2], 16), 0])
                   for c in palette + ["000000"] * (256 - len(palette)))
    rows = b"".join(bytes(pixels[y]) for y in reversed(range(height)))  # bottom-up, 80 is 4-aligned
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    return header + info + pal + rows


def blank_cur():
    # 32x32 monochrome: XOR bitmap all 0 and AND mask all 1 = transparent everywhere.
    xor = bytes(32 * 4)
    mask = bytes([0xFF]) * (32 * 4)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    pal = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = info + pal + xor + mask
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, 0, 0, len(image), 6 + 16)  # hot spot (0, 0)
    return head + entry + image


if __name__ == "__main__":
    with open("lamps.bmp", "wb") as f:
        f.write(lamps_bmp())
    with open("blank.cur", "wb") as f:
        f.write(blank_cur())
