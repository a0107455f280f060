#!/usr/bin/env python3
"""Draws the program's small pictures and writes them as Windows image files.

lamps.bmp   the lamp strip: five 16x16 cells (green, orange, red, blue, grey),
            each a round lamp lit from its upper left, 256-colour BMP
blank.cur   a 32x32 cursor whose every pixel is transparent
hand.cur    a 32x32 hand with a raised index finger, hot spot at the finger tip (5, 0)
dovorez.ico the program icon, the green lamp: a 256x256 PNG image and 32-bit
            images with alpha at 48x48, 32x32 and 16x16 (smooth, drawn from the
            lamp's geometry), and the pixel lamp at those sizes in 16 colours
../../data/icons/dovorez-N.png  the smooth lamp at the usual desktop icon sizes
folder.bmp  the browse button's 18x16 open yellow folder on silver (shown transparent)

Run it from this folder after changing a shade or the lamp shape; the files
it writes are committed, and the build embeds them. (The speed knob is not
here: the settings window draws it from its own table of pixels.)
"""
import bisect
import math
import os
import struct
import zlib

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


def bmp_info(width, height, bpp, colours, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_bytes, 0, 0, colours, 0)


def rows_bottom_up(pixels, pack):
    out = b""
    for row in reversed(pixels):
        data = pack(row)
        out += data + bytes((-len(data)) % 4)
    return out


def bmp24(pixels):
    h, w = len(pixels), len(pixels[0])
    rows = rows_bottom_up(pixels, lambda r: b"".join(bytes([c & 255, (c >> 8) & 255, c >> 16]) for c in r))
    offset = 14 + 40
    return (struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
            + bmp_info(w, h, 24, 0, len(rows)) + rows)


def mask_bits(row):
    """1 bit per pixel, 1 = transparent."""
    out = bytearray((len(row) + 7) // 8)
    for x, transparent in enumerate(row):
        if transparent:
            out[x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


HAND = [  # '#' black outline, 'o' white inside, '.' transparent; finger tip at (5, 0)
    ".....##.........",
    "....#oo#........",
    "....#oo#........",
    "....#oo#........",
    "....#oo#........",
    "....#oo###......",
    "....#oo#oo###...",
    "....#oo#oo#oo##.",
    ".##.#oo#oo#oo#o#",
    "#oo##oooooooo#o#",
    "#ooo#ooooooooo#.",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#oooooooooo#..",
    "...#ooooooooo#..",
    "....#ooooooo#...",
    "....#ooooooo#...",
    "....#########...",
]


def hand_cur():
    size = 32
    # Shift the drawing so the tip pixel of the finger is at (5, 0).
    tip = HAND[0].index("#")
    dx = 5 - tip
    xor_rows, and_rows = [], []
    for y in range(size):
        line = HAND[y] if y < len(HAND) else ""
        xr, ar = [], []
        for x in range(size):
            ch = line[x - dx] if 0 <= x - dx < len(line) else "."
            xr.append(1 if ch == "o" else 0)   # white where inside
            ar.append(ch == ".")
        xor_rows.append(xr)
        and_rows.append(ar)
    xor = rows_bottom_up(xor_rows, lambda r: mask_bits([bool(v) for v in r]))
    mask = rows_bottom_up(and_rows, mask_bits)
    pal = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = bmp_info(size, size * 2, 1, 2, len(xor) + len(mask)) + pal + xor + mask
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, 5, 0, len(image), 6 + 16)
    return head + entry + image


def lamp_pixels_scaled(size):
    cell = draw_cell(SHADES[0], 4.5)
    scale = size / 16.0
    return [[cell.get((int(x / scale), int(y / scale))) for x in range(size)] for y in range(size)]


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def smooth_lamp(size):
    """The green lamp drawn at any size as rows of (r, g, b, a): the 16-pixel
    lamp's geometry (a disc lit from its upper left) with its shades blended
    from the highlight outwards, and edges antialiased by 8x8 supersampling,
    so that large sizes are sharp rather than blocky pixels."""
    shades = [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in SHADES[0]]
    # The pixel lamp fills 9 of 16 pixels; an icon uses most of its square.
    cx, cy, r = 0.5 * size, 0.48 * size, 0.46 * size
    hx, hy = cx - r * 1.6 / 4.5, cy - r * 1.6 / 4.5
    # How far along the shades a point is: the share of the disc nearer the
    # highlight than it, as the pixel lamp orders its pixels.
    n = 200
    nearer = sorted(math.hypot(x - 1.6 / 4.5, y - 1.6 / 4.5)
                    for x in (2 * (i + 0.5) / n - 1 for i in range(n))
                    for y in (2 * (j + 0.5) / n - 1 for j in range(n)) if x * x + y * y <= 1)
    # Where each shade sits in that order, from the pixel lamp's counts.
    counts = [3, 11]
    rest = len(lamp_pixels(4.5)) - sum(counts)
    rings = len(shades) - 2
    counts += [rest // rings + (1 if i < rest % rings else 0) for i in range(rings)]
    total, centres, seen = sum(counts), [], 0
    for c in counts:
        centres.append((seen + c / 2) / total)
        seen += c

    def colour(f):
        if f <= centres[0]:
            return shades[0]
        k = min(bisect.bisect(centres, f), len(shades) - 1)
        t = min(1.0, (f - centres[k - 1]) / (centres[k] - centres[k - 1]))
        return tuple(round(a + (b - a) * t) for a, b in zip(shades[k - 1], shades[k]))

    rows = []
    ss = 8
    for y in range(size):
        row = []
        for x in range(size):
            inside = sum(1 for j in range(ss) for i in range(ss)
                         if (x + (i + 0.5) / ss - cx) ** 2 + (y + (j + 0.5) / ss - cy) ** 2 <= r * r)
            px, py = x + 0.5, y + 0.5
            d = math.hypot((px - hx) / r, (py - hy) / r)
            f = bisect.bisect(nearer, d) / len(nearer)
            row.append(colour(f) + (round(255 * inside / (ss * ss)),))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico32(rows):
    """A 32-bit icon image with alpha; its AND mask marks the fully clear pixels."""
    size = len(rows)
    xor = rows_bottom_up(rows, lambda r: b"".join(bytes([b, g, rr, a]) for rr, g, b, a in r))
    mask = rows_bottom_up([[p[3] == 0 for p in r] for r in rows], mask_bits)
    return bmp_info(size, size * 2, 32, 0, len(xor) + len(mask)) + xor + mask


def dovorez_ico():
    palette = ["000000"] + SHADES[0] + ["000000"] * (16 - 1 - len(SHADES[0]))
    index = {c: i for i, c in enumerate(palette)}
    # Largest first: a 256-pixel PNG (as Windows Vista and later read it), then
    # 32-bit images, then the 16-colour pixel lamps for 16-colour displays.
    images = [(256, 0, 32, png(smooth_lamp(256)))]
    for size in (48, 32, 16):
        images.append((size, 0, 32, ico32(smooth_lamp(size))))
    for size in (48, 32, 16):
        px = lamp_pixels_scaled(size)
        pal = b"".join(bytes([int(c[4:6], 16), int(c[2:4], 16), int(c[0:2], 16), 0]) for c in palette)
        def pack4(row):
            out = bytearray((len(row) + 1) // 2)
            for x, v in enumerate(row):
                out[x // 2] |= (v << 4) if x % 2 == 0 else v
            return bytes(out)
        xor = rows_bottom_up([[index[p] if p else 0 for p in r] for r in px], pack4)
        mask = rows_bottom_up([[p is None for p in r] for r in px], mask_bits)
        images.append((size, 16, 4, bmp_info(size, size * 2, 4, 16, len(xor) + len(mask)) + pal + xor + mask))
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, colours, bpp, img in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(img),
                               offset + len(data))
        data += img
    return head + entries + data


FOLDER = [  # 18 x 16: 'y' yellow, 'd' dark yellow, 'k' black, ' ' silver
    "                  ",
    "                  ",
    "  kkkkk           ",
    " kyyyyyk          ",
    " kyyyyyykkkkkkk   ",
    " kyyyyyyyyyyyyk   ",
    " kyyyyyyyyyyyyk   ",
    " kyyykkkkkkkkkkkk ",
    " kyyk dddddddddddk",
    " kyk dddddddddddk ",
    " kyk ddddddddddk  ",
    " kk dddddddddddk  ",
    " kk ddddddddddk   ",
    " kkkkkkkkkkkkkk   ",
    "                  ",
    "                  ",
]


def folder_bmp():
    colours = {" ": 0xC0C0C0, "y": 0xFFFF00, "d": 0xC0A000, "k": 0x000000}
    return bmp24([[colours[c] for c in row] for row in FOLDER])


if __name__ == "__main__":
    with open("lamps.bmp", "wb") as f:
        f.write(lamps_bmp())
    with open("blank.cur", "wb") as f:
        f.write(blank_cur())
    for name, data in (("hand.cur", hand_cur()), ("dovorez.ico", dovorez_ico()),
                       ("folder.bmp", folder_bmp())):
        with open(name, "wb") as f:
            f.write(data)
    icons = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "icons")
    os.makedirs(icons, exist_ok=True)
    for size in ICON_SIZES:
        with open(os.path.join(icons, "dovorez-%d.png" % size), "wb") as f:
            f.write(png(smooth_lamp(size)))
