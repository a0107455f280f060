#!/usr/bin/env bash
# A learner's deck chosen in the Linux settings window, in Xvfb: the folder
# button's file chooser (its location typed as a person would), the box that
# says how many questions were made, OK, and then the saver with the question
# file made in $XDG_DATA_HOME/dovorez. A deck that gives no question leaves
# the path as it was. Screenshots kept with DOVOREZ_KEEP=1.
# usage: deck_choice_linux.sh BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
DOVOREZ=$BUILD/dovorez
CHECK=$BUILD/pixel_check
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-deck.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  stop_xvfb
  if [ -n "${DOVOREZ_KEEP:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
start() {
  "$@" >>"$WORK/out.log" 2>&1 &
  LAST=$!
  pids+=("$LAST")
}

start_xvfb 110 1024x768 96
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/data
mkdir -p "$HOME" "$WORK/decks"
INI=$XDG_CONFIG_HOME/DOVorez/settings.ini
DATA=$XDG_DATA_HOME/dovorez
value() { sed -n "s/^$1=//p" "$INI"; }
# A learner's Anki collection (tests/unit/make_anki_packages.py): six
# questions, three notes left out; a spreadsheet of two; one of none.
cp "$BUILD/test-data/anki/learner.apkg" "$WORK/decks/nihongo.apkg"
printf '富士山の高さは？,3776m\n日本の首都は？,東京\n' >"$WORK/decks/tango.csv"
printf ',答えだけ\n' >"$WORK/decks/empty.csv"

# choose DECK: opens the settings window, chooses DECK through the folder
# button's file chooser, reads the box that follows (screenshot NAME.png)
# and presses OK
choose() {
  start "$DOVOREZ" /c; P=$LAST
  W=$(wait_window "DO Vorez Setting" 15) || { bad "$1: no settings window"; return 1; }
  sleep 0.7
  eval "$(xdotool getwindowgeometry --shell "$W")"
  xdotool mousemove $((X + 452)) $((Y + 34)) click 1
  if ! C=$(wait_window "問題を読む" 10); then
    bad "$1: the folder button opened no file chooser"
    return 1
  fi
  sleep 0.5
  xdotool windowfocus "$C" key ctrl+l
  sleep 0.3
  xdotool type --delay 5 "$WORK/decks/$1"
  sleep 0.3
  xdotool key Return
  if B=$(wait_window "問題の取り込み" 20); then
    sleep 0.3
    import -window "$B" "$WORK/${1%.*}.png"
    ok "$1: a box says how the conversion went"
    xdotool windowfocus "$B" key Return
    sleep 0.5
  else
    bad "$1: no box after choosing it"
  fi
  xdotool mousemove $((X + 364)) $((Y + 260)) click 1  # ＯＫ
  wait_exit "$P" 3000 || { bad "$1: OK did not close the window"; kill "$P"; }
}
# saver_uses KXD: the saver runs with it (no File読込Error box) and lights
# question lamps (the deck's: the question file has no other)
saver_uses() {
  start "$DOVOREZ" /s; S=$LAST
  shows_question "$1" "$CHECK" "$WORK"
  xdotool mousemove_relative 3 3
  wait_exit "$S" 2000 || kill "$S"
}

for deck in nihongo.apkg tango.csv; do
  stem=${deck%.*}
  case $deck in
    *.apkg) records=6 first=食べる ;;
    *) records=2 first=富士山の高さは？ ;;
  esac
  choose "$deck"
  [ "$(value 'File Path')" = "$DATA/$stem.kxd" ] && ok "$deck: OK stores $DATA/$stem.kxd" \
    || bad "$deck: File Path is '$(value 'File Path')'"
  [ "$(stat -c %s "$DATA/$stem.kxd" 2>/dev/null)" = $((records * 351)) ] \
    && ok "$deck: $records questions made" || bad "$deck: $stem.kxd is not $records records"
  [ ! -e "$WORK/decks/$stem.kxd" ] && ok "$deck: nothing written beside the deck" \
    || bad "$deck: a file beside the deck"
  cmp -s <(head -c 288 "$DATA/$stem.kxd" | iconv -f CP932 -t UTF-8 | sed 's/ *$//') \
    <(printf '%s' "$first") && ok "$deck: its first question is $first" \
    || bad "$deck: wrong first question"
  saver_uses "$stem.kxd"
done

# A deck that gives no question: nothing made, the path as it was.
choose empty.csv
[ "$(value 'File Path')" = "$DATA/tango.kxd" ] && ok "empty.csv: the path stays $DATA/tango.kxd" \
  || bad "empty.csv: File Path became '$(value 'File Path')'"
[ ! -e "$DATA/empty.kxd" ] && ok "empty.csv: no question file made" || bad "empty.csv: empty.kxd made"
stop_xvfb

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
