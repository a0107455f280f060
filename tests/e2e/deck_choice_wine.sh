#!/usr/bin/env bash
# A learner's deck chosen in the settings window of dovorez.scr under Wine in
# Xvfb: the folder button's open-file dialog (the deck's path typed in its
# name box), the box that says how many questions were made, OK, and then the
# saver with the question file made in %LOCALAPPDATA%\DO Vorez. A deck that
# gives no question leaves the path as it was. Screenshots kept with
# DOVOREZ_KEEP=1.
# usage: deck_choice_wine.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR (for pixel_check)
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
CHECK=$(cd "$2" && pwd)/pixel_check
SCR=$BUILD/dovorez.scr
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-wine-deck.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wineserver -k >/dev/null 2>&1
  stop_xvfb
  if [ -n "${DOVOREZ_KEEP:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
[ -x "$CHECK" ] || { echo "pixel_check not built in $2"; exit 1; }

start_xvfb 170 1024x768 96
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
# Boxes in Japanese, readable in the screenshots: Wine's dialog face with
# Japanese glyphs, as Windows in Japan has.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d IPAGothic /f >/dev/null 2>&1
done
wineserver -p >/dev/null 2>&1  # keep the server up between programs
KEY='HKCU\Software\DOVorez\Option'
start() { wine "$@" >>"$WORK/out.log" 2>&1 & LAST=$!; pids+=("$LAST"); }
stop() { kill "$1" 2>/dev/null; wait_exit "$1" 3000 || kill -KILL "$1" 2>/dev/null; }
file_path() { wine reg query "$KEY" /v "File Path" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
# The data folder as Linux sees it (Wine's %LOCALAPPDATA%).
local_app_data=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
DATA=$(winepath -u "$local_app_data" 2>/dev/null)/DO\ Vorez

mkdir -p "$WORK/decks"
cp "$BUILD/test-data/anki/learner.apkg" "$WORK/decks/nihongo.apkg"
printf '富士山の高さは？,3776m\n日本の首都は？,東京\n' >"$WORK/decks/tango.csv"
printf ',答えだけ\n' >"$WORK/decks/empty.csv"

cd "$BUILD"
# choose DECK: opens the settings window, chooses DECK in the open-file
# dialog, reads the box that follows (screenshot NAME.png) and presses OK
choose() {
  start "$SCR" /c; P=$LAST
  W=$(wait_window "DO Vorez Setting" 15) || { bad "$1: no settings window"; return 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$W")"
  xdotool mousemove $((X + 452)) $((Y + 34)) click 1
  if ! C=$(wait_window "問題を読む" 10); then
    bad "$1: the folder button opened no open-file dialog"
    stop "$P"
    return 1
  fi
  sleep 1
  xdotool windowfocus "$C"
  xdotool type --delay 20 "Z:${WORK//\//\\}\\decks\\$1"
  xdotool key Return
  if B=$(wait_window "問題の取り込み" 20); then
    sleep 0.5
    import -window "$B" "$WORK/${1%.*}.png"
    ok "$1: a box says how the conversion went"
    xdotool windowfocus "$B" key Return
    sleep 1
  else
    bad "$1: no box after choosing it"
  fi
  xdotool mousemove $((X + 364)) $((Y + 260)) click 1  # ＯＫ
  wait_exit "$P" 5000 || { bad "$1: OK did not close the window"; stop "$P"; }
}
# saver_uses KXD: the saver runs with it (no File読込Error box) and lights
# question lamps (the deck's: the question file has no other)
saver_uses() {
  start "$SCR" /s; S=$LAST
  shows_question "$1" "$CHECK" "$WORK"
  xdotool mousemove_relative 3 3
  wait_exit "$S" 3000 || stop "$S"
}

for deck in nihongo.apkg tango.csv; do
  stem=${deck%.*}
  case $deck in
    *.apkg) records=6 first=食べる ;;
    *) records=2 first=富士山の高さは？ ;;
  esac
  choose "$deck"
  [ "$(file_path)" = "$local_app_data\\DO Vorez\\$stem.kxd" ] \
    && ok "$deck: OK stores $local_app_data\\DO Vorez\\$stem.kxd" \
    || bad "$deck: File Path is '$(file_path)'"
  [ "$(stat -c %s "$DATA/$stem.kxd" 2>/dev/null)" = $((records * 351)) ] \
    && ok "$deck: $records questions made" || bad "$deck: $DATA/$stem.kxd is not $records records"
  [ ! -e "$WORK/decks/$stem.kxd" ] && ok "$deck: nothing written beside the deck" \
    || bad "$deck: a file beside the deck"
  cmp -s <(head -c 288 "$DATA/$stem.kxd" | iconv -f CP932 -t UTF-8 | sed 's/ *$//') \
    <(printf '%s' "$first") && ok "$deck: its first question is $first" \
    || bad "$deck: wrong first question"
  saver_uses "$stem.kxd"
done

choose empty.csv
[ "$(file_path)" = "$local_app_data\\DO Vorez\\tango.kxd" ] && ok "empty.csv: the path stays as it was" \
  || bad "empty.csv: File Path became '$(file_path)'"
[ ! -e "$DATA/empty.kxd" ] && ok "empty.csv: no question file made" || bad "empty.csv: empty.kxd made"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
