#!/usr/bin/env bash
# A file dropped on dovorez-kxd.exe, under Wine in Xvfb: Explorer starts the
# program with the file's full path in a console window of its own. The file
# (a spreadsheet, a text export or an Anki package) is packed beside itself,
# the window shows what was done (screenshot kept with DOVOREZ_KEEP=1) and
# stays until a key is pressed.
# usage: kxd_drop_wine.sh WINDOWS_BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
EXE=$(cd "$1" && pwd)/dovorez-kxd.exe
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-kxd-drop.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
XVFB=
STARTER=
cleanup() {
  [ -n "$STARTER" ] && kill "$STARTER" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  if [ -n "${DOVOREZ_KEEP:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

export DISPLAY=":$(free_display 160)"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
wineboot -i >/dev/null 2>&1
# A console font with Japanese and Korean glyphs, as Windows in Japan has.
wine reg add 'HKCU\Console' /v FaceName /d IPAGothic /f >/dev/null 2>&1
wineserver -p >/dev/null 2>&1

mkdir "$WORK/files"
printf '問題,答え\r\n"日本の首都は？",東京\r\n' | iconv -f UTF-8 -t CP932 >"$WORK/files/テスト.csv"
printf 'question\tanswer\n日本一高い山は？\t富士山\n' >"$WORK/files/한국어 😀.tsv"
# A learner's Anki collection (tests/unit/make_anki_packages.py): six notes
# pack; three are left out and said, so the tool ends with status 1.
cp "$1/test-data/anki/learner.apkg" "$WORK/files/日本語デッキ.apkg"

for name in "テスト.csv" "한국어 😀.tsv" "日本語デッキ.apkg"; do
  case $name in
    テ*) size=351 question=日本の首都は？ status=0 ;;
    한*) size=351 question=日本一高い山は？ status=0 ;;
    *) size=2106 question=食べる status=1 ;;
  esac
  stem=${name%.*}
  out="$WORK/files/$stem.kxd"
  winpath="Z:$(echo "$WORK/files/$name" | tr / '\\')"
  # As Explorer does it: a new console, the dropped file's full path.
  wine start /wait /unix "$EXE" "$winpath" >"$WORK/start.log" 2>&1 &
  STARTER=$!
  end=$(($(now_ms) + 20000))
  while [ ! -s "$out" ] && [ "$(now_ms)" -lt $end ]; do sleep 0.1; done
  # Whole once its size is there (it is written under a temporary name).
  [ "$(stat -c %s "$out" 2>/dev/null)" = $size ] && ok "$name dropped: $stem.kxd written beside it" \
    || bad "$name dropped: no $stem.kxd of $((size / 351)) records"
  W=$(wait_window ".*dovorez-kxd.*" 10)
  sleep 1
  if [ -n "$W" ] && alive "$STARTER"; then
    ok "$name dropped: its console window stays open for reading"
  else
    bad "$name dropped: no console window waiting for a key"
  fi
  import -window root "$WORK/$stem.png"
  xdotool windowactivate --sync "$W" >/dev/null 2>&1
  xdotool key space
  if wait_exit "$STARTER" 5000; then
    wait "$STARTER"
    rc=$?
    [ $rc = $status ] && ok "$name dropped: a key closes it (exit $status)" || bad "$name: exit $rc"
  else
    bad "$name dropped: still open after a key"
  fi
  STARTER=
  cmp -s <(head -c 288 "$out" | iconv -f CP932 -t UTF-8 | sed 's/ *$//') <(printf '%s' "$question") \
    && ok "$name dropped: the first question is $question" \
    || bad "$name dropped: wrong first record"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
