#!/usr/bin/python3
"""Makes the small fonts the font tests measure: DejaVu Sans (its Latin
letters only) under new family names, each with the line metrics that lead
one way through choosing a line box:

  DOVorezHhea.ttf    "DO Vorez Hhea": Windows ascent and descent 0 in OS/2,
                     so the hhea ascender 1900 and descender -500 count
  DOVorezNoOS2.ttf   "DO Vorez No OS2": no OS/2 table at all; hhea 1700, -300
  DOVorezTypo.ttf    "DO Vorez Typo": OS/2 Windows metrics and hhea all 0, so
                     the line is FreeType's own, from OS/2's typographic
                     ascender 1600 and descender -400
  DOVorezPair.ttc    a collection: "DO Vorez First" (Windows ascent and
                     descent 1900, 500) and "DO Vorez Second" (600, 900: a
                     descent deeper than the ascent is high)
  DOVorezFlat.ttf    "DO Vorez Flat": every ascent and descent 0
  DOVorezThin.ttf    "DO Vorez Thin": Windows ascent 60 and descent 0, a line
                     one pixel high at 19 pixels per em (hhea 200, -100)
  DOVorezDot.ttf     "DO Vorez Dot": Windows ascent 1 and descent 0, a line of
                     no pixels (hhea 1900, -500)
  DOVorezReturn.ttf  "DO Vorez Return": maps CR to an empty glyph, as some
                     monospaced faces do (fontconfig leaves it out of the
                     face's character set)
  DOVorezBitmap.otb  "Fixed": bitmaps only, X11's 6x13 (ascent 11, descent 2)
                     made into an OpenType file by fonttosfnt
  ipag.ttf           a link to IPA Gothic: the one Japanese face
  fonts.conf         fontconfig told of these only; "DO Vorez Flat" loses its
                     full name (as a variable font's own face has none), and
                     a request for "DO Vorez Alias" becomes "DO Vorez Hhea"

The outline faces have 2048 units per em. Needs python3-fonttools (Debian's
python3), fonttosfnt (xfonts-utils) and X11's misc fonts (xfonts-base).

usage: make_test_fonts.py OUTDIR
"""
import logging
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
BITMAP = "/usr/share/fonts/X11/misc/6x13.pcf.gz"
CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>{dir}</dir>
  <cachedir>{dir}/cache</cachedir>
  <match target="scan">
    <test name="family"><string>DO Vorez Flat</string></test>
    <edit name="fullname" mode="delete_all"/>
  </match>
  <match target="pattern">
    <test name="family"><string>DO Vorez Alias</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DO Vorez Hhea</string></edit>
  </match>
</fontconfig>
"""


def letters(extra=""):
    font = TTFont(SOURCE)
    options = subset.Options()
    options.name_IDs = ["*"]
    s = subset.Subsetter(options)
    s.populate(text="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" + extra)
    s.subset(font)
    return font


def named(font, family):
    """The font under `family` (its full name "`family` Regular"), every name
    record that says otherwise gone."""
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    ps = family.replace(" ", "")
    for name_id, text in ((1, family), (2, "Regular"), (3, ps), (4, family + " Regular"), (6, ps)):
        table.setName(text, name_id, 3, 1, 0x409)
    return font


def metrics(font, win=None, hhea=None, typo=None):
    if win is not None:
        font["OS/2"].usWinAscent, font["OS/2"].usWinDescent = win
    if hhea is not None:
        font["hhea"].ascent, font["hhea"].descent = hhea
    if typo is not None:
        font["OS/2"].sTypoAscender, font["OS/2"].sTypoDescender = typo
        font["OS/2"].sTypoLineGap = 0
    return font


def main():
    logging.disable(logging.WARNING)  # the subsetter names each table it drops
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    metrics(named(letters(), "DO Vorez Hhea"), win=(0, 0), hhea=(1900, -500)).save(
        os.path.join(out, "DOVorezHhea.ttf"))
    no_os2 = metrics(named(letters(), "DO Vorez No OS2"), hhea=(1700, -300))
    del no_os2["OS/2"]
    no_os2.save(os.path.join(out, "DOVorezNoOS2.ttf"))
    metrics(named(letters(), "DO Vorez Typo"), win=(0, 0), hhea=(0, 0), typo=(1600, -400)).save(
        os.path.join(out, "DOVorezTypo.ttf"))
    pair = TTCollection()
    pair.fonts = [metrics(named(letters(), "DO Vorez First"), win=(1900, 500)),
                  metrics(named(letters(), "DO Vorez Second"), win=(600, 900))]
    pair.save(os.path.join(out, "DOVorezPair.ttc"))
    metrics(named(letters(), "DO Vorez Flat"), win=(0, 0), hhea=(0, 0), typo=(0, 0)).save(
        os.path.join(out, "DOVorezFlat.ttf"))
    metrics(named(letters(), "DO Vorez Thin"), win=(60, 0), hhea=(200, -100), typo=(60, 0)).save(
        os.path.join(out, "DOVorezThin.ttf"))
    metrics(named(letters(), "DO Vorez Dot"), win=(1, 0), hhea=(1900, -500)).save(
        os.path.join(out, "DOVorezDot.ttf"))
    ret = named(letters(" "), "DO Vorez Return")
    for table in ret["cmap"].tables:
        table.cmap[0x0D] = table.cmap[0x20]  # the space: no ink
    ret.save(os.path.join(out, "DOVorezReturn.ttf"))
    subprocess.run(["fonttosfnt", "-o", os.path.join(out, "DOVorezBitmap.otb"), BITMAP], check=True)
    with open(os.path.join(out, "fonts.conf"), "w") as f:
        f.write(CONF.format(dir=out))
    link = os.path.join(out, "ipag.ttf")
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(IPA_GOTHIC, link)


if __name__ == "__main__":
    main()
