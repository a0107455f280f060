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
  ipag.ttf           a link to IPA Gothic: the one Japanese face

All have 2048 units per em. Needs python3-fonttools (Debian's python3).

usage: make_test_fonts.py OUTDIR
"""
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def letters():
    font = TTFont(SOURCE)
    options = subset.Options()
    options.name_IDs = ["*"]
    s = subset.Subsetter(options)
    s.populate(text="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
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
    link = os.path.join(out, "ipag.ttf")
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(IPA_GOTHIC, link)


if __name__ == "__main__":
    main()
