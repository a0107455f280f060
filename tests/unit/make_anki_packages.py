#!/usr/bin/env python3
"""Makes the small Anki packages dovorez-kxd's tests read, in the layouts
Anki writes them, from notes written here (no third-party deck):

  legacy.apkg    collection.anki2 (note types and decks as JSON in `col`)
  anki21.apkg    collection.anki21, the same layout, beside a collection.anki2
                 that only asks to update Anki
  current.apkg   collection.anki21b: zstd-compressed, note types, fields and
                 decks in tables, deck levels separated by 0x1F; also the
                 update-asking collection.anki2, `meta` and `media`
  current.colpkg the same collection as a whole-collection package
  many.apkg      the current layout with 3,000 notes: the collection is many
                 times zstd's output buffer
  large.apkg     the current layout with 50,000 notes of furigana and HTML, as
                 large as learners' decks come (for the benchmark)
  learner.colpkg (and .apkg) the current layout as a learner's collection
                 holds it: a note whose second card has a deck of its own
                 (日本語::N5), a card in a filtered deck whose home deck is
                 日本語::N5, an empty front and back, and text typed on macOS
                 (〜 U+301C and the other forms strict Shift_JIS tables give)
  damaged packages, each wrong in one way:
    cut.apkg     the zstd stream of many.apkg's collection ends before its
                 checksum: every block is whole, the frame is not
    empty.apkg   collection.anki21b holds an empty zstd frame
    short.apkg   collection.anki2 inflates to fewer bytes than the zip says
    halved.apkg  the zstd stream of many.apkg's collection ends in the middle
                 of a block
    newer.apkg   collection.anki2 says it is of a newer SQLite file format
                 (bytes 18 and 19 of its header are 3)
    tiny.apkg    collection.anki2 is 10 bytes, shorter than SQLite's header
    case.apkg    the collection's name in other letter case (Collection.anki2),
                 which Anki does not read
    orphan.apkg  a note whose note type is not in the collection

usage: make_anki_packages.py OUTDIR
"""
import json
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zipfile

BASIC, JAPANESE, CLOZE = 1001, 1002, 1003
DEFAULT, KANJI, GEOGRAPHY = 1, 2001, 2002

NOTE_TYPES = [
    (BASIC, "Basic", 0, ["Front", "Back"]),
    (JAPANESE, "日本語", 0, ["単語", "読み", "意味"]),
    (CLOZE, "Cloze", 1, ["Text", "Back Extra"]),
]
DECKS = [(DEFAULT, ["Default"]), (KANJI, ["日本語", "漢字"]), (GEOGRAPHY, ["地理"])]

# (note type, deck, fields, cards)
NOTES = [
    (BASIC, GEOGRAPHY, ["日本一高い山は？", "富士山"], 1),
    (BASIC, GEOGRAPHY, ["<b>日本</b>の首都は？<br>（都道府県）", "東京&amp;都"], 1),
    (JAPANESE, KANJI, ["漢字[かんじ]の 読[よ]み", "かんじのよみ", "reading"], 1),
    (JAPANESE, KANJI, ["<ruby>山<rt>やま</rt></ruby>と<ruby>川<rt>かわ</rt></ruby>", "やまとかわ",
                       "mountain &amp; river"], 1),
    (CLOZE, GEOGRAPHY, ["{{c1::東京::首都}}は{{c2::日本}}の首都です。", ""], 2),
    (BASIC, DEFAULT, ['<img src="fuji.jpg">', "富士山"], 1),
    (BASIC, DEFAULT, ["犬の鳴き声[sound:wan.mp3]", "ワン"], 1),
    (BASIC, GEOGRAPHY, ["<div>北海道の\n道庁所在地は？</div>", "札幌市"], 1),
]

N5, N4, FILTERED = 3001, 3002, 3003
LEARNER_DECKS = [(DEFAULT, ["Default"]), (N5, ["日本語", "N5"]), (N4, ["日本語", "N4"]),
                 (FILTERED, ["Filtered Deck 1"])]
# (note type, deck, fields, cards as (did, odid) per template)
LEARNER_NOTES = [
    (BASIC, N5, ["食べる", "to eat"], 1),
    # Its first card in Default, its second (reverse) card moved to 日本語::N5.
    (BASIC, DEFAULT, ["飲む", "to drink"], [(DEFAULT, 0), (N5, 0)]),
    # Its only card in a filtered deck; its home deck is 日本語::N5.
    (BASIC, N5, ["見る", "to see"], [(FILTERED, N5)]),
    (BASIC, N4, ["〜について", "about 〜"], 1),
    # Nothing to ask, nothing to answer: Anki makes no card of an empty front.
    (BASIC, N5, ["", "empty front"], 0),
    (BASIC, N5, ["empty back", ""], 1),
    (BASIC, N4, ["‖−¢£¬—", "記号"], 1),
    (BASIC, N4, ["♥", "heart"], 1),
    (BASIC, DEFAULT, ["行く", "to go"], 1),
]

UPDATE_NOTE = "Please update to the latest Anki version, then import the .colpkg/.apkg file again."


def legacy_collection(path, notes, types=NOTE_TYPES):
    db = sqlite3.connect(path)
    db.executescript("""
        CREATE TABLE col (id integer primary key, crt integer, mod integer, scm integer,
          ver integer, dty integer, usn integer, ls integer, conf text, models text,
          decks text, dconf text, tags text);
        CREATE TABLE notes (id integer primary key, guid text, mid integer, mod integer,
          usn integer, tags text, flds text, sfld integer, csum integer, flags integer,
          data text);
        CREATE TABLE cards (id integer primary key, nid integer, did integer, ord integer,
          mod integer, usn integer, type integer, queue integer, due integer, ivl integer,
          factor integer, reps integer, lapses integer, left integer, odue integer,
          odid integer, flags integer, data text);
    """)
    models = {str(i): {"id": i, "name": n, "type": kind,
                       "flds": [{"name": f, "ord": o} for o, f in enumerate(fields)]}
              for i, n, kind, fields in types}
    decks = {str(i): {"id": i, "name": "::".join(levels)} for i, levels in DECKS}
    db.execute("INSERT INTO col VALUES (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, ?, '{}', '{}')",
               (json.dumps(models, ensure_ascii=False), json.dumps(decks, ensure_ascii=False)))
    add_notes(db, notes)
    db.commit()
    db.close()


def current_collection(path, notes=NOTES, decks=DECKS):
    db = sqlite3.connect(path)
    db.executescript("""
        CREATE TABLE col (id integer primary key, crt integer, mod integer, scm integer,
          ver integer, dty integer, usn integer, ls integer, conf text, models text,
          decks text, dconf text, tags text);
        CREATE TABLE notetypes (id integer primary key, name text, mtime_secs integer,
          usn integer, config blob);
        CREATE TABLE fields (ntid integer, ord integer, name text, config blob,
          primary key (ntid, ord));
        CREATE TABLE decks (id integer primary key, name text, mtime_secs integer,
          usn integer, common blob, kind blob);
        CREATE TABLE notes (id integer primary key, guid text, mid integer, mod integer,
          usn integer, tags text, flds text, sfld integer, csum integer, flags integer,
          data text);
        CREATE TABLE cards (id integer primary key, nid integer, did integer, ord integer,
          mod integer, usn integer, type integer, queue integer, due integer, ivl integer,
          factor integer, reps integer, lapses integer, left integer, odue integer,
          odid integer, flags integer, data text);
    """)
    db.execute("INSERT INTO col VALUES (1, 0, 0, 0, 18, 0, 0, 0, '', '', '', '', '')")
    for i, name, kind, fields in NOTE_TYPES:
        # config: field 1 of the note type's protobuf is its kind (1: cloze)
        db.execute("INSERT INTO notetypes VALUES (?, ?, 0, 0, ?)",
                   (i, name, bytes([0x08, kind])))
        # Stored out of order on purpose: the order is `ord`, not the rows'.
        for o, f in reversed(list(enumerate(fields))):
            db.execute("INSERT INTO fields VALUES (?, ?, ?, x'')", (i, o, f))
    for i, levels in decks:
        db.execute("INSERT INTO decks VALUES (?, ?, 0, 0, x'', x'')", (i, "\x1f".join(levels)))
    add_notes(db, notes)
    db.commit()
    # Current Anki keeps its collection in WAL mode.
    db.execute("PRAGMA journal_mode=WAL")
    db.close()


def add_notes(db, notes):
    """cards: a number of cards all in the note's deck, or a list of
    (did, odid) per card, in template order."""
    card = 1
    for n, (mid, did, fields, cards) in enumerate(notes, start=1):
        db.execute("INSERT INTO notes VALUES (?, ?, ?, 0, 0, '', ?, ?, 0, 0, '')",
                   (1000 + n, "guid%d" % n, mid, "\x1f".join(fields), fields[0]))
        if isinstance(cards, int):
            cards = [(did, 0)] * cards
        for o, (card_deck, home_deck) in enumerate(cards):
            db.execute("INSERT INTO cards VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
                       " ?, 0, '')", (card, 1000 + n, card_deck, o, home_deck))
            card += 1


def zstd(data):
    return subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE,
                          check=True).stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        legacy = os.path.join(tmp, "legacy.db")
        legacy_collection(legacy, NOTES)
        update = os.path.join(tmp, "update.db")
        legacy_collection(update, [(BASIC, DEFAULT, [UPDATE_NOTE, ""], 1)])
        current = os.path.join(tmp, "current.db")
        current_collection(current)

        def package(name, entries):
            with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
                for entry, data in entries:
                    z.writestr(entry, data)

        package("legacy.apkg", [("collection.anki2", read(legacy)), ("media", b"{}")])
        package("anki21.apkg", [("collection.anki2", read(update)),
                                ("collection.anki21", read(legacy)), ("media", b"{}")])
        newest = [("collection.anki2", read(update)),
                  ("collection.anki21b", zstd(read(current))),
                  ("meta", bytes([0x08, 0x03])), ("media", zstd(b""))]
        package("current.apkg", newest)
        package("current.colpkg", newest)

        many = os.path.join(tmp, "many.db")
        current_collection(many, [(BASIC, GEOGRAPHY, ["問%d" % n, "答%d" % n], 1)
                                  for n in range(1, 3001)])
        package("many.apkg", [("collection.anki21b", zstd(read(many)))])

        learner = os.path.join(tmp, "learner.db")
        current_collection(learner, LEARNER_NOTES, LEARNER_DECKS)
        learner_entries = [("collection.anki2", read(update)),
                           ("collection.anki21b", zstd(read(learner))),
                           ("meta", bytes([0x08, 0x03])), ("media", zstd(b""))]
        package("learner.colpkg", learner_entries)
        package("learner.apkg", learner_entries)

        large = os.path.join(tmp, "large.db")
        current_collection(large, [(JAPANESE, KANJI, ["漢字[かんじ]の 読[よ]み %d" % n,
                                                      "かんじのよみ <b>%d</b>" % n, "reading"], 1)
                                   for n in range(1, 50001)])
        package("large.apkg", [("collection.anki21b", zstd(read(large)))])

        whole = zstd(read(many))
        package("cut.apkg", [("collection.anki21b", whole[:-4])])
        package("empty.apkg", [("collection.anki21b", zstd(b""))])
        package("halved.apkg", [("collection.anki21b", whole[:len(whole) // 2])])
        newer = bytearray(read(legacy))
        newer[18] = newer[19] = 3
        package("newer.apkg", [("collection.anki2", bytes(newer))])
        package("tiny.apkg", [("collection.anki2", b"SQLite for")])
        package("case.apkg", [("Collection.anki2", read(legacy))])
        orphan = os.path.join(tmp, "orphan.db")
        legacy_collection(orphan, [(BASIC, GEOGRAPHY, ["山", "川"], 1),
                                   (9999, GEOGRAPHY, ["孤", "独"], 1)])
        package("orphan.apkg", [("collection.anki2", read(orphan))])
        package("short.apkg", [("collection.anki2", read(legacy))])
        # Its only entry's size, in the local header and the central directory.
        path = os.path.join(out, "short.apkg")
        data = bytearray(read(path))
        for at in (data.find(b"PK\x03\x04") + 22, data.find(b"PK\x01\x02") + 24):
            (size,) = struct.unpack_from("<I", data, at)
            struct.pack_into("<I", data, at, size + 4096)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
