#!/usr/bin/env bash
# dovorez-kxd as a person runs it: file names in any script, a file dropped on
# the program, never writing over its input or a temporary file it did not
# make, the saver's 32,767-record limit, and memory that stays near the
# output's size. Runs the Linux tool, or the Windows one under Wine:
#   kxd_cli.sh [RUNNER...] TOOL      (e.g. kxd_cli.sh scripts/wine-run dovorez-kxd.exe)
set -uo pipefail
cmd=("$@")
windows=0
[[ "${cmd[-1]}" == *.exe ]] && windows=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fails=0
passes=0
ok() { passes=$((passes + 1)); }
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
# kxd ARGS...: runs the tool, output in $out, exit code in $rc.
kxd() {
  out=$("${cmd[@]}" "$@" 2>&1 </dev/null)
  rc=$?
}
expect() {  # expect RC TEXT WHAT
  if [[ $rc -ne $1 || "$out" != *"$2"* ]]; then
    fail "$3: exit $rc (wanted $1), output: $out"
  else
    ok
  fi
}
same() { cmp -s "$1" "$2" && ok || fail "$3: $1 changed"; }

printf '問題\t答え\n富士山の高さは？\t3776m\n' >q.tsv
cp q.tsv q.orig

# ---- never the input as the output ----
kxd pack q.tsv q.tsv
expect 1 "is the input file" "same name"
same q.tsv q.orig "same name"
kxd pack q.tsv ./q.tsv
expect 1 "is the input file" "another path"
same q.tsv q.orig "another path"
ln q.tsv hard.kxd
kxd pack q.tsv hard.kxd
expect 1 "is the input file" "hard link"
same q.tsv q.orig "hard link"
if ((!windows)); then
  ln -s q.tsv soft.kxd
  kxd pack q.tsv soft.kxd
  expect 1 "is the input file" "symbolic link"
  same q.tsv q.orig "symbolic link"
fi

# ---- temporary files beside the output that this run did not make ----
for t in out.kxd.part out.kxd.ABCDEF out.kxd.tmp; do echo "someone's $t" >"$t"; done
kxd pack q.tsv out.kxd
expect 0 "out.kxd: 1 record (input read as UTF-8)" "pack beside temporary files"
for t in out.kxd.part out.kxd.ABCDEF out.kxd.tmp; do
  [[ "$(cat "$t")" == "someone's $t" ]] && ok || fail "$t was touched"
done
[[ $(stat -c %s out.kxd) -eq 351 ]] && ok || fail "out.kxd is not one record"

# ---- only a regular file is written over: a pipe, a device or a folder
# (also at the end of a link) is refused and stays what it was ----
if ((!windows)); then
  mkfifo pipe.kxd
  ln -s pipe.kxd to-pipe.kxd
  mkdir folder.kxd
  targets=(pipe.kxd:p to-pipe.kxd:p folder.kxd:d)
  # A device node of the test's own (root only), never the system's /dev/null.
  if mknod null.kxd c 1 3 2>/dev/null; then
    ln -s null.kxd to-null.kxd
    targets+=(null.kxd:c to-null.kxd:c)
  fi
  for t in "${targets[@]}"; do
    name=${t%%:*} kind=${t#*:}
    kxd pack q.tsv "$name"
    expect 1 "not a regular file; nothing written" "pack into $name"
    [[ $(stat -L -c %F "$name") == "$(case $kind in p) echo fifo ;; d) echo directory ;; c) echo character special file ;; esac)" ]] \
      && ok || fail "pack into $name changed it: $(stat -L -c %F "$name")"
  done
  leftover=$(ls -a | grep -E '^(pipe|folder|null)\.kxd\.')
  [[ -z "$leftover" ]] && ok || fail "temporary files left behind: $leftover"
else
  # Windows keeps names for its devices in every folder, with any extension.
  for name in NUL nul.kxd CON AUX.kxd com1.kxd LPT1 'sub.d\con.kxd' '\\.\NUL'; do
    kxd pack q.tsv "$name"
    expect 1 "not a regular file; nothing written" "pack into $name"
  done
  mkdir folder.kxd
  kxd pack q.tsv folder.kxd
  expect 1 "is a folder, not a regular file" "pack into a folder"
fi

# ---- file names in any script, and a file dropped on the program ----
for name in テスト 한국어 "emoji 😀" "space name"; do
  printf '日本の首都は？\t東京\n' >"$name.tsv"
  kxd pack "$name.tsv" "$name 出力.kxd"
  expect 0 "$name 出力.kxd: 1 record" "pack $name"
  [[ $(stat -c %s "$name 出力.kxd" 2>/dev/null) == 351 ]] && ok || fail "$name 出力.kxd"
  kxd "$name.tsv"
  expect 0 "$name.kxd: 1 record" "dropped $name"
  cmp -s "$name.kxd" "$name 出力.kxd" && ok || fail "dropped $name.tsv packs differently"
done
kxd "テスト.kxd"
expect 0 "the saver chooses from 1 record" "dropped .kxd is checked"
# The output is the input's name with .kxd for its extension, if it has one.
mkdir -p sub.d
for pair in sub.d/q.tsv:sub.d/q.kxd sub.d/.hidden:sub.d/.hidden.kxd sub.d/noext:sub.d/noext.kxd \
  .hidden:.hidden.kxd q.csv:q.kxd; do
  in=${pair%%:*} want=${pair#*:}
  if [[ $in == *.csv ]]; then printf '山,川\n' >"$in"; else printf '山\t川\n' >"$in"; fi
  kxd "$in"
  expect 0 "$want: 1 record (input" "dropped $in"
  [[ -e "$want" ]] && ok || fail "dropped $in: $want not written"
done

# ---- usage: asked for, or a command line it cannot take (exit 2) ----
for h in --help -h help "pack q.tsv --help" "check -h"; do
  # shellcheck disable=SC2086 # the words of $h are the arguments
  kxd $h
  expect 0 "dovorez-kxd pack [options] IN OUT.kxd" "$h"
done
kxd --version
expect 0 "dovorez-kxd (DO Vorez) " "--version"
kxd frobnicate
expect 2 "unknown command frobnicate" "unknown command"
kxd pack q.tsv out.kxd --deck
expect 2 "--deck takes a deck name" "an option without its value"
# Options with "=" or as two words, anywhere on the line.
printf 'x\t山\t川\n' >cols.tsv
kxd pack cols.tsv --question-column=2 cols.kxd --answer-column 3
expect 0 "cols.kxd: 1 record (input" "options with = and as two words"
kxd dump cols.kxd
expect 0 "0	山	川" "options with = and as two words: dump"
# A lone LF and a lone CR inside a field end no record.
kxd pack q.tsv lf.kxd
printf '\n' | dd of=lf.kxd bs=1 seek=300 conv=notrunc 2>/dev/null
printf 'x\ry' | dd of=lf.kxd bs=1 seek=310 conv=notrunc 2>/dev/null
kxd check lf.kxd
expect 0 "the saver chooses from 1 record." "a lone LF and CR in a field"
# The separator is guessed from the whole first line, its first character too
# (that line's empty question is left out).
printf ',x\nq,a\n' >lead.txt
kxd pack lead.txt lead.kxd
expect 1 "line 1: the question is empty; record left out" "a first line that starts with the separator"
kxd dump lead.kxd
expect 0 "0	q	a" "a first line that starts with the separator: dump"
# Column numbers from 1 to 1000; a field is named or numbered from 1.
kxd pack cols.tsv --question-column 1 --answer-column 1000 wide.kxd
expect 1 "line 1: the answer is empty; record left out" "column 1000 of a three-column file"
for bad in "--question-column 0" "--answer-column 1001" "--question-field 0" "--answer-field 0"; do
  kxd pack cols.tsv $bad bad.kxd
  expect 2 "${bad%% *} takes" "$bad"
done
# --csv reads a tab-separated file as comma-separated, --tsv the other way.
printf 'a,b\tc\n' >mixed.txt
kxd pack mixed.txt --csv mixed.kxd
expect 0 "1 record" "--csv"
kxd dump mixed.kxd
expect 0 '0	a	b\tc' "--csv: dump"
# Damaged tables write nothing and name the line; --encoding decides.
printf 'Q1\tA1\n"Q2\tA2\nQ3\tA3\n' >open.tsv
kxd pack open.tsv open.kxd
expect 1 "open.tsv: line 2: a quote (\") opens a field that never closes" "an unclosed quote"
[[ ! -e open.kxd ]] && ok || fail "open.kxd written"
printf '質問;答え\n' >semi.txt
kxd pack semi.txt semi.kxd
expect 1 "no line has a second column" "a semicolon-separated table"
[[ ! -e semi.kxd ]] && ok || fail "semi.kxd written"
printf '日本\t東京\n富士\377山\t山\n' >stray.tsv
kxd pack stray.tsv stray.kxd
expect 1 "stray.tsv: line 2 is not UTF-8 (byte 0xFF), though the text before it is" "a stray byte"
kxd pack --encoding utf-8 stray.tsv stray.kxd
expect 1 "line 2: the line is not UTF-8 (byte 0xFF); record left out" "--encoding utf-8"
kxd dump stray.kxd
expect 0 "0	日本	東京" "--encoding utf-8: dump"
kxd pack --encoding=latin1 stray.tsv stray.kxd
expect 2 "--encoding is utf-8 or cp932" "an unknown encoding"
printf 'Q\tA\033[31m\n' >esc.tsv
kxd pack esc.tsv esc.kxd
expect 1 "the answer holds the control character U+001B" "ESC in a field"
printf 'Q\033[31m' | dd of=stray.kxd bs=1 seek=0 conv=notrunc 2>/dev/null
kxd dump stray.kxd
expect 0 "0	Q\\x1B[31m" "dump shows ESC escaped"
[[ "$out" != *$'\033'* ]] && ok || fail "dump printed a raw ESC"
printf '\n \t \n' >blank.tsv
kxd pack blank.tsv blank.kxd
expect 1 "no records to write" "nothing to pack"
[[ ! -e blank.kxd ]] && ok || fail "blank.kxd written"
printf '山\t川\ncaf\xc3\xa9\tB\n' >strict.tsv
kxd pack --strict strict.tsv strict.kxd
expect 1 "nothing written (--strict)" "--strict with a record left out"
[[ ! -e strict.kxd ]] && ok || fail "strict.kxd written"
kxd pack strict.tsv lenient.kxd
expect 1 "lenient.kxd: 1 record (input" "pack with a record left out"
kxd pack q.tsv nodir/out.kxd
expect 1 "nodir" "pack into a missing folder"
if ((!windows)); then
  kxd pack "" out.kxd
  expect 1 ": invalid file name" "an empty input name"
  # A regular file whose reading fails (EIO) is told, not retried.
  kxd pack /proc/self/mem mem.kxd
  expect 1 "/proc/self/mem: Input/output error" "an input that cannot be read"
fi

# ---- the saver's limit: refused, or split into parts that check agrees with ----
seq 1 32768 | sed 's/.*/Q&\tA/' >many.tsv
head -n 32767 many.tsv >most.tsv
kxd pack most.tsv most.kxd
expect 0 "most.kxd: 32767 records (input" "as many records as the saver counts"
kxd pack many.tsv many.kxd
expect 1 "32768 records, more than the 32,767 the saver counts (it would show its built-in question instead); --split writes them as many-1.kxd, many-2.kxd, ... of up to 32,767 each" "too many records"
[[ ! -e many.kxd ]] && ok || fail "many.kxd written"
kxd pack --split many.tsv many.kxd
expect 0 "many-2.kxd: 1 records" "--split"
kxd check many-1.kxd
expect 0 "chooses from 32767 records" "check part 1"
cat many-1.kxd many-2.kxd >all.kxd
kxd check all.kxd
expect 1 "32768 records, more than the 32,767" "check agrees with pack"
seq 1 65534 | sed 's/.*/Q&\tA/' >two.tsv
kxd pack --split two.tsv two.kxd
expect 0 "two-2.kxd: 32767 records" "--split into exactly two parts"
[[ ! -e two-3.kxd ]] && ok || fail "--split wrote an empty third part"
# Every part is checked against the input before anything is written.
for n in 1 2; do
  cp many.tsv "in-$n.kxd"
  kxd pack --split "in-$n.kxd" in.kxd
  expect 1 "in-$n.kxd is the input file" "--split part $n is the input"
  same "in-$n.kxd" many.tsv "--split part $n is the input"
done
kxd pack --split many.tsv nodir/many.kxd
expect 1 "nodir" "--split into a missing folder"
{
  cat many.tsv
  printf 'caf\xc3\xa9\tA\n'
} >mixed.tsv
kxd pack --split mixed.tsv mixed.kxd
expect 1 "mixed-2.kxd: 1 records" "--split with a record left out"

# ---- check counts records as the saver does, reading in pieces of 1 MiB:
# a last piece of one byte, a CR LF across two pieces, a hole up to the end ----
printf 'x' >one.kxd
kxd check one.kxd
expect 1 "one.kxd: no record ends in CR LF" "check of a one-byte file"
head -c 1048575 /dev/zero | tr '\0' x >span.kxd
printf '\r\n' >>span.kxd
kxd check span.kxd
expect 0 "span.kxd: the saver chooses from 1 record." "check of a CR LF across pieces"
printf 'Q\r\n' >hole.kxd
truncate -s 3M hole.kxd
kxd check hole.kxd
expect 0 "hole.kxd: the saver chooses from 1 record." "check of a file ending in a hole"

# ---- each choice of an option, and each command's exit status ----
printf '#separator:tab\n漢字[かんじ]\t<b>A</b>\n' >ruby.txt
for choice in "paren:0	漢字(かんじ)	A" "kanji:0	漢字	A" "kana:0	かんじ	A"; do
  kxd pack ruby.txt --furigana "${choice%%:*}" ruby.kxd
  kxd dump ruby.kxd
  expect 0 "${choice#*:}" "--furigana ${choice%%:*}"
done
printf '<b>Q</b>\tA\n' >html.tsv
for choice in "anki:0	Q	A" "plain:0	<b>Q</b>	A"; do
  kxd pack html.tsv --markup "${choice%%:*}" html.kxd
  kxd dump html.kxd
  expect 0 "${choice#*:}" "--markup ${choice%%:*}"
done
printf 'Question\tAnswer\nQ\tA\n' >named.tsv
kxd pack named.tsv --no-header named.kxd
expect 0 "named.kxd: 2 records" "--no-header"
printf '富士山は？\t山\nQ\tA\n' >plain.tsv
kxd pack plain.tsv --header plain.kxd
expect 0 "plain.kxd: 1 record" "--header"
kxd dump blank.tsv
expect 1 "全国には一級河川が" "dump of a file the saver does not use"
kxd unpack out.kxd
expect 0 "富士山の高さは？	3776m" "unpack"
kxd unpack missing.kxd
expect 1 "missing.kxd" "unpack of a missing file"
kxd one.kxd
expect 1 "one.kxd: no record ends in CR LF" "a dropped .kxd the saver does not use"

# ---- unpack says what it cannot carry ----
head -c 351 out.kxd >bad.kxd
printf 'tail' >>bad.kxd
kxd unpack bad.kxd
expect 1 "4 bytes after the last CR LF" "unpack of trailing text"

# ---- packages ----
# refused_package FILE TEXT WHAT: packing FILE into deck.kxd fails with TEXT.
refused_package() {
  kxd pack "$1" deck.kxd
  expect 1 "$2" "$3"
}
printf 'PK\003\004 not really a zip' >deck.apkg
refused_package deck.apkg "not an Anki package" "broken package"
[[ ! -e deck.kxd ]] && ok || fail "deck.kxd written"
# A package is known by its name or by its first bytes.
printf '山\t川\n' >text.apkg
refused_package text.apkg "text.apkg: not an Anki package (Not a zip archive)" "text named .apkg"
cp deck.apkg deck.bin
refused_package deck.bin "not an Anki package" "package named .bin"
# A zip that says its collection is 5 GiB (zip64 sizes over a few real bytes)
# is refused before memory is taken for it: the Linux tool runs in 1 GB of
# address space (not under the sanitizers, which reserve far more; nor under
# Wine, which needs more for itself).
if [[ -z "${DOVOREZ_SANITIZED:-}" ]]; then
  python3 -c '
import struct, zlib
data = b"SQLite format 3\0"
c = zlib.compressobj(wbits=-15)
body = c.compress(data) + c.flush()
name = b"collection.anki2"
crc = zlib.crc32(data)
extra = struct.pack("<HHQQ", 1, 16, 5 << 30, len(body))
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 8, 0, 0, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                    len(name), len(extra)) + name + extra + body
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 8, 0, 0, crc, 0xFFFFFFFF,
                      0xFFFFFFFF, len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
open("huge.apkg", "wb").write(local + central + end)'
  limit=1000000
  ((windows)) && limit=unlimited
  out=$( (ulimit -v $limit && "${cmd[@]}" pack huge.apkg huge.kxd) 2>&1 </dev/null)
  rc=$?
  expect 1 "huge.apkg: its collection cannot be read from the zip" "package claiming 5 GiB"
fi

# Packages of every layout, named in any script, give the same bytes from the
# Linux tool and the Windows one (the digests are the same on both), packed
# by name or dropped on the program (beside themselves).
if [[ -n "${DOVOREZ_ANKI_PACKAGES:-}" ]]; then
  while read -r name options digest; do
    [[ $options == - ]] && options=
    cp "$DOVOREZ_ANKI_PACKAGES/$name" "デッキ $name"
    rm -f "デッキ.kxd"
    # shellcheck disable=SC2086 # the words of $options are the arguments
    kxd pack $options "デッキ $name" "デッキ.kxd"
    got=$(sha256sum "デッキ.kxd" 2>/dev/null | cut -c1-16)
    [[ $got == "$digest" ]] && ok || fail "$name $options packs to $got, not $digest: $out"
    if [[ -z $options ]]; then
      kxd "デッキ $name"
      got=$(sha256sum "デッキ ${name%.*}.kxd" 2>/dev/null | cut -c1-16)
      [[ $got == "$digest" ]] && ok || fail "$name dropped: packs to $got beside itself: $out"
    fi
  done <<'END'
legacy.apkg - 69611d594d1e3785
anki21.apkg - 69611d594d1e3785
current.apkg - 69611d594d1e3785
current.colpkg - 69611d594d1e3785
many.apkg - 8df942a25b80baab
learner.colpkg - f5928eedeba99f0a
learner.apkg --deck=日本語::n5 40ba5011ae4d5dd3
current.colpkg --furigana=kana fa2461a8ccc2f6da
END
fi

# ---- memory: the input is read in pieces (not measured under the
# sanitizers, whose shadow memory and quarantine are not the program's) ----
if ((!windows)) && [[ -x /usr/bin/time ]] && [[ -z "${DOVOREZ_SANITIZED:-}" ]]; then
  # 200,000 rows (about 60 MB); the first 32,767 are kept (11.5 MB), the
  # count of the rest is what pack reports.
  python3 -c '
import sys
row = ("問" * 90 + "\t" + "答" * 18 + "\n").encode()
sys.stdout.buffer.write(row * 200000)' >big.tsv
/usr/bin/time -f '%M' -o rss "${cmd[@]}" pack big.tsv big.kxd >/dev/null 2>&1
kb=$(tail -1 rss)
# A few times the 11.5 MB the saver can use, far below the 60 MB input.
((kb < 48000)) && ok || fail "pack of a 60 MB input took ${kb} kB"
echo "peak memory packing $(($(stat -c %s big.tsv) / 1000000)) MB: ${kb} kB"
# check and dump read a file as the saver does, in pieces: a 3 GB file costs
# no more than a small one.
truncate -s 3G huge.kxd
for verb in check dump; do
  /usr/bin/time -f '%M' -o rss "${cmd[@]}" "$verb" huge.kxd >/dev/null 2>&1
  kb=$(tail -1 rss)
  ((kb < 48000)) && ok || fail "$verb of a 3 GB file took ${kb} kB"
done
rm -f huge.kxd
fi

echo "$passes passed, $fails failed"
((fails == 0))
