#!/usr/bin/env bash
# End-to-end tests of the Linux program in a real X server (Xvfb): the saver,
# the preview in a host window, the settings window, the single-instance
# check, the missing-file box and the XScreenSaver daemon round trip; then the
# settings window at 96, 120, 144 and 192 dpi (Xft.dpi, and GTK's scale
# factor 2), its geometry read from the real window, and a keyboard-only pass.
# usage: linux_e2e.sh BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
DOVOREZ=$BUILD/dovorez
HOST=$BUILD/x11_host
CHECK=$BUILD/pixel_check
DIALOG=$BUILD/dialog_check
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-e2e.XXXXXX")
chmod 755 "$WORK"
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb 90 1024x768 96
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"
INI=$XDG_CONFIG_HOME/DOVorez/settings.ini

# start CMD...: runs it in the background as this shell's child; its pid in $LAST
start() {
  "$@" >>"$WORK/out.log" 2>&1 &
  LAST=$!
  pids+=("$LAST")
}
shot() { import -window root "$WORK/$1.png"; }
# host_window W H: a stand-in screen-saver host window of that size at (20, 20);
# its X id in HOSTWIN, its pid in HOSTPID
host_window() {
  "$HOST" "$1" "$2" >"$WORK/host.txt" &
  HOSTPID=$!
  pids+=("$HOSTPID")
  HOSTWIN=""
  for _ in $(seq 100); do
    HOSTWIN=$(head -n 1 "$WORK/host.txt")
    [ -n "$HOSTWIN" ] && break
    sleep 0.05
  done
}

# ---- the saver ----
xdotool mousemove 500 400
start "$DOVOREZ" /s; P=$LAST
if W=$(wait_window "ZADUV Screen" 15); then  # a first start builds caches: allow it time
  geo=$(xwininfo -id "$W" | awk '/Width:/{w=$2}/Height:/{h=$2}END{print w"x"h}')
  [ "${geo%x*}" -ge 1024 ] && [ "${geo#*x}" -ge 768 ] && ok "/s covers the screen ($geo)" || bad "/s window is $geo"
else
  bad "/s shows no window named ZADUV Screen"
fi
sleep 6  # the intro (about 4.2 s), then the ticker
shot saver
"$CHECK" lamps "$WORK/saver.png" 0 0 1020 760 >/dev/null && ok "/s shows the lamp grid at a 10-pixel pitch" || bad "no lamp grid"
n=$("$CHECK" count "$WORK/saver.png" 42FF42)
[ "${n:-0}" -gt 20 ] && ok "/s lights question lamps in green ($n highlight pixels)" || bad "no lit question lamps"
start "$DOVOREZ" /c; Q=$LAST
wait_exit "$Q" 1000 && ! xdotool search --name "^DO Vorez Setting$" >/dev/null 2>&1 \
  && ok "/c beside a running saver exits at once" || { bad "/c beside the saver did not exit"; kill "$Q"; }
t0=$(now_ms)
xdotool mousemove_relative 1 0
if wait_exit "$P" 1000; then ok "a one-pixel move ends the saver ($(($(now_ms) - t0)) ms)"; else bad "saver still running after a move"; kill "$P"; fi

start "$DOVOREZ" /s; P=$LAST
wait_window "ZADUV Screen" 15 >/dev/null
sleep 0.5
t0=$(now_ms)
xdotool key shift
if wait_exit "$P" 1000; then ok "Shift alone ends the saver ($(($(now_ms) - t0)) ms)"; else bad "saver ignores a key"; kill "$P"; fi

# ---- the preview ----
host_window 152 112
start "$DOVOREZ" /p "$HOSTWIN"; P=$LAST
sleep 2
shot preview
"$CHECK" dots "$WORK/preview.png" 20 20 150 110 >/dev/null && ok "/p draws the dot grid inside the host window" || bad "/p: no dot grid"
"$CHECK" count "$WORK/preview.png" 00FF00 20 20 152 112 >/dev/null && ok "/p lights dots in the question colour" || bad "/p: no lit dots"
start "$DOVOREZ" /p "$HOSTWIN"; P2=$LAST
sleep 0.5
alive "$P2" && ok "a second preview starts beside the first" || bad "second preview refused"
kill "$HOSTPID"
wait_exit "$P" 2000 && wait_exit "$P2" 2000 && ok "the previews end with their host window" || bad "preview outlived its host"
"$DOVOREZ" /p 0x7fffff0 2>"$WORK/err.log"; rc=$?
[ $rc -eq 2 ] && grep -q "does not exist" "$WORK/err.log" && ok "/p with a window that does not exist fails clearly" || bad "/p bad window: rc=$rc"
"$DOVOREZ" --que-colour red /s 2>"$WORK/err.log"; rc=$?
[ $rc -eq 0 ] && grep -q "nothing to do for \"--que-colour red /s\"" "$WORK/err.log" \
  && ok "a mistyped option does nothing and says so" || bad "mistyped option: rc=$rc $(cat "$WORK/err.log")"
"$DOVOREZ" "/p abc" 2>"$WORK/err.log"; rc=$?
[ $rc -eq 2 ] && grep -q "whole number" "$WORK/err.log" && ok "/p with a non-number fails clearly" || bad "/p abc: rc=$rc"

# ---- the settings window ----
click() { xdotool mousemove $(($1 + $3)) $(($2 + $4)) click 1; sleep 0.2; }
start "$DOVOREZ" /c; P=$LAST
if W=$(wait_window "DO Vorez Setting"); then
  eval "$(xdotool getwindowgeometry --shell "$W")"
  sleep 0.5
  "$DIALOG" icon "$W" >"$WORK/check.txt" && ok "the settings window's icon is the program's lamps, black left transparent" \
    || { bad "settings window icon"; cat "$WORK/check.txt"; }
  start "$DOVOREZ" /s; S=$LAST
  wait_exit "$S" 1000 && ! xdotool search --onlyvisible --name "^ZADUV Screen$" >/dev/null 2>&1 \
    && ok "/s beside the settings window exits at once" || { bad "/s beside settings did not exit"; kill "$S"; }
  click $X $Y 272 92    # question colour: x 40 in picColorType(0) -> red
  click $X $Y 292 124   # answer colour: x 60 in picColorType(1) -> blue
  click $X $Y 440 86    # size "大"
  click $X $Y 436 140   # speed: x 100 in picSpeed -> slow
  shot settings
  click $X $Y 364 260   # OK
  wait_exit "$P" 2000 && ok "OK closes the settings window" || bad "OK did not close"
  grep -qx "Que Color=2" "$INI" && grep -qx "Ans Color=3" "$INI" && grep -qx "Font Size=2" "$INI" \
    && grep -qx "ScrollSpd=2" "$INI" && grep -q "^File Path=" "$INI" && grep -q "^Font Type=" "$INI" \
    && ok "OK writes the six values" || { bad "key file after OK:"; cat "$INI"; }
else
  bad "/c shows no window named DO Vorez Setting"
fi
before=$(md5sum < "$INI")
start "$DOVOREZ" /c; P=$LAST
W=$(wait_window "DO Vorez Setting") && eval "$(xdotool getwindowgeometry --shell "$W")"
sleep 0.5
click $X $Y 240 92; click $X $Y 345 86
click $X $Y 436 260   # ｷｬﾝｾﾙ
wait_exit "$P" 2000 && [ "$(md5sum < "$INI")" = "$before" ] && ok "Cancel closes and stores nothing" || bad "Cancel stored or stayed"
start "$DOVOREZ" /c; P=$LAST
W=$(wait_window "DO Vorez Setting") && eval "$(xdotool getwindowgeometry --shell "$W")"
sleep 0.5
click $X $Y 200 34
xdotool type --delay 5 "/nonexistent/quiz.kxd"
click $X $Y 364 260
if B=$(wait_window "File読込Error" 3); then
  ok "OK with a missing file shows File読込Error"
  sleep 0.3
  import -window "$B" "$WORK/box-plain.png"
  [ "$("$DIALOG" colours "$WORK/box-plain.png")" -lt 20 ] && ok "that box (kind 0) shows no icon" \
    || bad "the kind 0 box shows an icon"
  xdotool windowfocus "$B" key Return
  sleep 0.3
else
  bad "no File読込Error box for a missing file"
fi
alive "$P" && [ "$(md5sum < "$INI")" = "$before" ] && ok "the refused OK keeps the window and stores nothing" \
  || bad "refused OK closed or stored"
kill "$P" 2>/dev/null

# ---- the missing-file box at /s ----
sed -i 's|^File Path=.*|File Path=/nonexistent/quiz.kxd|' "$INI"
start "$DOVOREZ" /s; P=$LAST
if B=$(wait_window "File読込Error" 5); then
  shot missing
  ok "/s with a missing question file shows File読込Error"
  import -window "$B" "$WORK/box-stop.png"
  n=$("$DIALOG" colours "$WORK/box-stop.png")
  [ "$n" -gt 100 ] && ok "the box (kind 1) shows the stop icon ($n coloured pixels)" || bad "no stop icon ($n)"
  xdotool windowfocus "$B" key Return
  if wait_window "ZADUV Screen" 5 >/dev/null; then ok "then the saver runs (the built-in question)"; else bad "no saver after the box"; fi
else
  bad "/s with a missing file shows no box"
fi
sleep 0.5
xdotool mousemove_relative 3 3
wait_exit "$P" 2000 || kill "$P"

# ---- signals at any moment, XScreenSaver's window, odd starts ----
start "$DOVOREZ" /s; P=$LAST  # the key file still names a missing question file
if wait_window "File読込Error" 5 >/dev/null; then
  t0=$(now_ms)
  kill -TERM "$P"
  wait_exit "$P" 1000 && ok "SIGTERM ends /s at once while its missing-file box is open ($(($(now_ms) - t0)) ms)" \
    || { bad "SIGTERM held back by the box"; kill -KILL "$P"; }
else
  bad "no missing-file box to signal"; kill "$P"
fi
host_window 320 240
"$DOVOREZ" --window-id "$HOSTWIN" >/dev/null 2>"$WORK/inside.log" &
P=$!; pids+=("$P")
sleep 2
if alive "$P" && ! xdotool search --name "^File読込Error\$" >/dev/null 2>&1 && grep -q "File読込Error" "$WORK/inside.log"; then
  ok "inside XScreenSaver's window a missing file goes to stderr, no box, and the sign runs"
else
  bad "inside XScreenSaver's window: box shown or sign gone"; cat "$WORK/inside.log"
fi
xdotool windowsize "$HOSTWIN" 400 300
sleep 1
child=$(xwininfo -children -id "$HOSTWIN" | awk '/^ +0x/{print $1; exit}')
cw=$(xwininfo -id "$child" 2>/dev/null | awk '/Width:/{print $2}')
alive "$P" && [ "${cw:-0}" -ge 400 ] && ok "a host window that grows gets a sign of its size ($cw px wide)" \
  || bad "after the host grew: alive=$(alive "$P" && echo yes) child width=$cw"
# Each new size replaces the shared image, never adds one beside it.
shm_maps() { grep -c SYSV "/proc/$1/maps" 2>/dev/null; }
before=$(shm_maps "$P")
for size in "360 280" "420 310" "380 290" "400 300"; do
  xdotool windowsize "$HOSTWIN" $size
  sleep 0.3
done
sleep 0.5
after=$(shm_maps "$P")
[ -n "$after" ] && [ "$after" = "$before" ] && ok "four more sizes leave as many shared images mapped ($after)" \
  || bad "shared images mapped went from $before to $after over four resizes"
kill -HUP "$P"
wait_exit "$P" 1000 && ok "SIGHUP ends the sign inside XScreenSaver's window" || { bad "SIGHUP ignored"; kill -KILL "$P"; }
kill "$HOSTPID"
sed -i 's|^File Path=.*|File Path=|' "$INI"
XSCREENSAVER_WINDOW=garbage start "$DOVOREZ" /c; P=$LAST
wait_window "DO Vorez Setting" 5 >/dev/null && ok "\$XSCREENSAVER_WINDOW does not stand in the way of /c" \
  || bad "XSCREENSAVER_WINDOW=garbage /c opened nothing"
kill "$P" 2>/dev/null; wait_exit "$P" 2000
for sig in TERM INT HUP; do
  start "$DOVOREZ" /c; P=$LAST
  wait_window "DO Vorez Setting" 5 >/dev/null
  kill -"$sig" "$P"
  wait_exit "$P" 1000 && ok "SIG$sig ends the settings window at once" || { bad "SIG$sig left /c running"; kill -KILL "$P"; }
done
host_window 152 112
for sig in TERM INT HUP; do
  start "$DOVOREZ" /p "$HOSTWIN"; P=$LAST
  sleep 0.5
  kill -"$sig" "$P"
  wait_exit "$P" 1000 && ok "SIG$sig ends the preview at once" || { bad "SIG$sig left /p running"; kill -KILL "$P"; }
done
kill "$HOSTPID"
if [ -f "$BUILD/fonts-no-japanese/fonts.conf" ]; then
  FONTCONFIG_FILE=$BUILD/fonts-no-japanese/fonts.conf "$DOVOREZ" /c >/dev/null 2>"$WORK/nofont.log" &
  P=$!; pids+=("$P")
  if wait_window "DO Vorez" 10 >/dev/null && [ "$(grep -c "No Japanese font" "$WORK/nofont.log")" -eq 1 ]; then
    ok "without a Japanese face the settings window and stderr say so once"
  else
    bad "no notice without a Japanese face"; cat "$WORK/nofont.log"
  fi
  kill "$P" 2>/dev/null; wait_exit "$P" 2000
fi
single=0
for trial in 1 2 3; do
  start "$DOVOREZ" /s; A=$LAST
  start "$DOVOREZ" /s; B=$LAST
  sleep 3
  n=0
  alive "$A" && n=$((n + 1))
  alive "$B" && n=$((n + 1))
  [ "$n" -eq 1 ] && single=$((single + 1))
  kill "$A" "$B" 2>/dev/null; wait_exit "$A" 2000; wait_exit "$B" 2000
done
[ "$single" -eq 3 ] && ok "two /s started together end up as one saver (3 of 3 trials)" || bad "two savers ran ($single of 3 trials single)"
cp "$INI" "$WORK/ini.bak"
sed -i 's|^Que Color=.*|Que Color=red|' "$INI"
start "$DOVOREZ" /s; P=$LAST
if wait_window "DO Vorez" 5 >/dev/null && grep -q '"Que Color"' "$WORK/out.log"; then
  ok "a broken stored setting at /s shows a box and says so on stderr"
else
  bad "a broken setting at /s showed no box"
fi
kill "$P" 2>/dev/null; wait_exit "$P" 2000
rm -f "$INI"; mkfifo "$INI"
start "$DOVOREZ" /s; P=$LAST
if wait_window "DO Vorez" 10 >/dev/null; then ok "a settings file that is a pipe is reported, not waited on"; else bad "a settings pipe hung /s"; fi
kill "$P" 2>/dev/null; wait_exit "$P" 2000
rm -f "$INI"; cp "$WORK/ini.bak" "$INI"
echo "Xft.dpi: 3000" | xrdb -merge
start "$DOVOREZ" /s; P=$LAST
wait_window "ZADUV Screen" 10 >/dev/null && sleep 1 && alive "$P" && ok "Xft.dpi 3000 runs the saver (no division by zero)" \
  || bad "Xft.dpi 3000 broke the saver"
kill "$P" 2>/dev/null; wait_exit "$P" 2000
xrdb -load /dev/null

# ---- XScreenSaver: the daemon refuses to run hacks as root, so it runs as nobody ----
XH=$WORK/xss
mkdir -p "$XH"
# A copy the unprivileged user can reach, wherever the build folder is.
cp "$DOVOREZ" "$XH/dovorez"
DOVOREZ=$XH/dovorez
chmod 755 "$XH" "$DOVOREZ"
printf '%s\n' "timeout: 0:10:00" "lock: False" "mode: one" "selected: 0" "splash: False" "fade: False" \
  "unfade: False" "programs: \"DO Vorez\" $DOVOREZ -root \\n" >"$XH/.xscreensaver"
chown -R nobody "$XH" 2>/dev/null
asnobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$XH" XDG_CONFIG_HOME="$XH/.config" DISPLAY="$DISPLAY" "$@"; }
asnobody xscreensaver -no-splash >"$WORK/xss.log" 2>&1 &
pids+=($!)
sleep 2
asnobody xscreensaver-command -activate >/dev/null 2>&1
for _ in $(seq 50); do pgrep -u nobody -f "$DOVOREZ" >/dev/null && break; sleep 0.1; done
sleep 2
shot xss
if pgrep -u nobody -f "$DOVOREZ" >/dev/null && "$CHECK" lamps "$WORK/xss.png" 0 0 1020 760 >/dev/null; then
  ok "xscreensaver-command -activate shows the sign"
else
  bad "the daemon did not show the sign"; tail -5 "$WORK/xss.log"
fi
asnobody xscreensaver-command -deactivate >/dev/null 2>&1
for _ in $(seq 40); do pgrep -u nobody -f "$DOVOREZ" >/dev/null || break; sleep 0.05; done
pgrep -u nobody -f "$DOVOREZ" >/dev/null && bad "our process outlived -deactivate" || ok "-deactivate ends our process"
asnobody xscreensaver-command -exit >/dev/null 2>&1

# ---- a display of 16-bit colour: the sign cannot be drawn there, and says so ----
stop_xvfb
start_xvfb 100 640x480 96 16
host_window 152 112
for how in "/p $HOSTWIN" "--window-id $HOSTWIN"; do
  # shellcheck disable=SC2086 # the option and the window are two words
  timeout 10 "$DOVOREZ" $how 2>"$WORK/err.log"; rc=$?
  [ $rc -eq 1 ] && grep -q "24-bit" "$WORK/err.log" \
    && ok "$how on a 16-bit display ends at once, exit 1, and says why on stderr" \
    || bad "$how on a 16-bit display: rc=$rc $(cat "$WORK/err.log")"
done
kill "$HOSTPID"
# /s says so in a box, which SIGTERM, SIGINT and SIGHUP close within a second
# (also when the process was started with the signal ignored, as nohup and
# a shell's background jobs start it).
for sig in TERM INT HUP; do
  start bash -c "trap '' $sig; exec \"$DOVOREZ\" /s"; P=$LAST
  if wait_window "DO Vorez" 10 >/dev/null; then
    t0=$(now_ms)
    kill -"$sig" "$P"
    wait_exit "$P" 1000 && ok "SIG$sig ends the 16-bit display's box ($(($(now_ms) - t0)) ms)" \
      || { bad "SIG$sig: the 16-bit display's box outlived it"; kill -9 "$P"; }
  else
    bad "/s on a 16-bit display shows no box"; kill -9 "$P"
  fi
done
# A box at the very start (a stored setting that does not convert) ends the same way.
printf '[Option]\nQue Color=abc\n' >"$INI"
start bash -c "trap '' HUP; exec \"$DOVOREZ\" /s"; P=$LAST
if wait_window "DO Vorez" 10 >/dev/null; then
  kill -HUP "$P"
  wait_exit "$P" 1000 && ok "SIGHUP ends the box of a broken stored setting" \
    || { bad "the box of a broken stored setting outlived SIGHUP"; kill -9 "$P"; }
else
  bad "a broken stored setting shows no box"; kill -9 "$P"
fi
rm -f "$INI"
stop_xvfb

# ---- a display of 8-bit colour: GTK would draw every window black, so no
# box and no settings window; stderr says why ----
start_xvfb 100 640x480 96 8
for mode in /s /c; do
  timeout -k 2 10 "$DOVOREZ" $mode 2>"$WORK/err.log"; rc=$?
  [ $rc -eq 1 ] && grep -q "8-bit colour, where GTK draws its windows all black" "$WORK/err.log" \
    && ! xdotool search --name "^DO Vorez" >/dev/null 2>&1 \
    && ok "$mode on an 8-bit display ends at once, exit 1, with the reason on stderr" \
    || bad "$mode on an 8-bit display: rc=$rc $(cat "$WORK/err.log")"
done
stop_xvfb

# ---- a server without shared memory (as over ssh -X): the image goes by the wire ----
start_xvfb 100 640x480 96 24 -extension MIT-SHM
printf '[Option]\nFile Path=\nQue Color=0\nAns Color=1\n' >"$INI"  # green questions
host_window 152 112
start "$DOVOREZ" /p "$HOSTWIN"; P=$LAST
sleep 2
shot noshm
"$CHECK" dots "$WORK/noshm.png" 20 20 150 110 >/dev/null \
  && "$CHECK" count "$WORK/noshm.png" 00FF00 20 20 152 112 >/dev/null \
  && ok "without MIT-SHM the preview draws its dot grid and lights dots" || bad "without MIT-SHM: no dots"
xdotool windowsize "$HOSTWIN" 200 150
sleep 1
shot noshm-grown
alive "$P" && "$CHECK" dots "$WORK/noshm-grown.png" 20 20 198 148 >/dev/null \
  && ok "without MIT-SHM a host window that grows gets a sign of its size" || bad "without MIT-SHM: after growing"
kill "$HOSTPID"
wait_exit "$P" 2000 && ok "without MIT-SHM the preview ends with its host window" || bad "without MIT-SHM: outlived its host"

# ---- a screen that changes size (a monitor plugged in, a new resolution) ----
# Xvfb cannot change its size; Xephyr, nested in it, changes its screen
# through RandR as a real server does.
stop_xvfb
start_xvfb 100 1600x1200 96
start_xephyr 140 1024x768
pids+=("$XEPHYR")
resize_screen() { xrandr -s "$1x$2" >/dev/null 2>&1; }
printf '[Option]\nFile Path=\nQue Color=0\nAns Color=1\nScrollSpd=1\n' >"$INI"
start "$DOVOREZ" /s; P=$LAST
if W=$(wait_window "ZADUV Screen" 15); then
  follows_screen_changes "$P" "$W" 20 "$CHECK" "$WORK"  # speed 1: a step of 20 pixels
  xdotool key shift
  wait_exit "$P" 1000 && ok "the resized saver still ends on a key" || { bad "resized saver ignores a key"; kill "$P"; }
else
  bad "/s shows no window under Xephyr"
fi
stop_xephyr
stop_xvfb

# ---- the settings window at every scale, read from the real window ----
# The GTK window writes its widgets' real allocations and its focus to the
# file DOVOREZ_DIALOG_GEOMETRY names; the X server gives the window's size.
stop_xvfb
GEO=$WORK/geometry.txt
KXD=$WORK/quiz.kxd
printf '%*s' 351 '' >"$KXD"
# settings FONT SIZE: a key file with these and the defaults
settings() {
  mkdir -p "$(dirname "$INI")"
  printf '[Option]\nFile Path=\nFont Type=%s\nQue Color=0\nAns Color=1\nFont Size=%s\nScrollSpd=1\n' \
    "$1" "$2" >"$INI"
}
value() { sed -n "s/^$1=//p" "$INI"; }
# open_settings [ENV=VALUE...]: /c with the report; W, X, Y, WIDTH, HEIGHT of its window
open_settings() {
  rm -f "$GEO"
  start env DOVOREZ_DIALOG_GEOMETRY="$GEO" "$@" "$DOVOREZ" /c; P=$LAST
  W=$(wait_window "DO Vorez Setting" 15) || return 1
  for _ in $(seq 100); do [ -s "$GEO" ] && break; sleep 0.05; done
  sleep 0.7  # the report is written again after the window's last layout
  eval "$(xdotool getwindowgeometry --shell "$W")"
  # Without a window manager the keyboard goes where X's focus is put.
  xdotool mousemove $((X + 4)) $((Y + 4)) windowfocus "$W"
  sleep 0.3
}
# at X96 Y96: moves the pointer to a point of the 96-dpi design at the scale D
at() { xdotool mousemove $((X + $1 * D / 96)) $((Y + $2 * D / 96)); sleep 0.25; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.25; }
focus() { "$DIALOG" focus "$GEO"; }
# link_pixels RRGGBB: how many pixels of that colour the link's rectangle has now
link_pixels() {
  import -window "$W" "$WORK/link.png"
  set -- "$1" $(awk '$2 == "lblURL" {print $3, $4, $5, $6}' "$GEO")
  "$CHECK" count "$WORK/link.png" "$1" "$2" "$3" "$4" "$5"
}

# scale LABEL D XFT_DPI [ENV=VALUE...]: the window at D device dots per inch
scale() {
  local label=$1 xft=$3
  D=$2
  shift 3
  start_xvfb 100 1400x1000 "$D"
  echo "Xft.dpi: $xft" | xrdb -nocpp -merge
  settings IPAMincho 1
  if ! open_settings "$@"; then
    bad "$label: no settings window"
    stop_xvfb
    return
  fi
  if "$DIALOG" geometry "$GEO" "$D" >"$WORK/check.txt"; then
    ok "$label: window and every control at the scale, inside the window and their frames, none overlapping, the link left of OK"
  else
    bad "$label: the window's geometry:"
    cat "$WORK/check.txt"
  fi
  [ "$WIDTH $HEIGHT" = "$(awk '/^client/ {print $2, $3}' "$GEO")" ] \
    && ok "$label: the X window is the reported client area, ${WIDTH}x$HEIGHT" \
    || bad "$label: X window ${WIDTH}x$HEIGHT, report $(grep client "$GEO")"
  import -window "$W" "$WORK/settings-$label.png"
  # The pictures reach the window in their own colours (the colour strip's
  # green among them, channel for channel).
  greens=$("$CHECK" count "$WORK/settings-$label.png" 00FF00)
  [ "${greens:-0}" -gt 0 ] && ok "$label: the colour strip's green is pure green ($greens pixels)" \
    || bad "$label: no pure green in the window"
  "$DIALOG" edges "$WORK/settings-$label.png" "$GEO" >"$WORK/check.txt" \
    && ok "$label: nothing is cut off at the window's edges" || { bad "$label: edges"; cat "$WORK/check.txt"; }
  at 60 268
  m=$(link_pixels FF00FF)
  "$DIALOG" cursor "$D" >"$WORK/check.txt" && ok "$label: over the link the pointer is cursor 3, the hand" \
    || { bad "$label: pointer over the link"; cat "$WORK/check.txt"; }
  at 200 182  # straight onto the label "Fontサンプル"
  a=$(link_pixels FF00FF)
  at 190 145  # inside the frame 色, on none of its controls
  b=$(link_pixels FF00FF)
  # the frame's own left column and top row (their first pixels are the frame's)
  set -- $(awk '$2 == "Frame1(0)" {printf "%d %d %d %d\n", $3, $4 + $6 / 2, $3 + $5 / 2, $4}' "$GEO")
  xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.25
  e=$(link_pixels FF00FF)
  xdotool mousemove $((X + $3)) $((Y + $4)); sleep 0.25
  f=$(link_pixels FF00FF)
  [ "${f:-0}" -lt "${e:-0}" ] && e=$f
  at 175 245  # bare window background
  c=$(link_pixels FF00FF)
  blue=$(link_pixels 0000FF)
  [ "${m:-0}" -gt 0 ] && [ "${a:-0}" -gt 0 ] && [ "${b:-0}" -gt 0 ] && [ "${e:-0}" -gt 0 ] \
    && [ "${c:-0}" -eq 0 ] && [ "${blue:-0}" -gt 0 ] \
    && ok "$label: the link stays magenta over a label and a frame (its edges too), turns blue over bare background" \
    || bad "$label: link magenta pixels $m, $a, $b, $e, then $c (blue $blue)"
  click 272 92    # question colour: x 40 in picColorType(0) -> red
  click 292 124   # answer colour: x 60 in picColorType(1) -> blue
  click 440 86    # size "大"
  click 436 140   # speed: x 100 in picSpeed -> slow
  click 336 268   # OK's leftmost column, on the link's row
  if wait_exit "$P" 3000; then
    [ "$(value 'Que Color') $(value 'Ans Color') $(value 'Font Size') $(value ScrollSpd)" = "2 3 2 2" ] \
      && ok "$label: clicks at the scale choose red, blue, 大 and slow; OK's left edge presses OK" \
      || { bad "$label: stored after clicks:"; cat "$INI"; }
  else
    bad "$label: a click on OK's left edge did not press OK"
    kill "$P"
  fi
  stop_xvfb
}
scale 96dpi 96 96
scale 120dpi 120 120
scale 144dpi 144 144
scale 192dpi 192 192
scale scale2 192 96 GDK_SCALE=2

# ---- the keyboard alone, at 144 dpi ----
D=144
start_xvfb 100 1400x1000 "$D"
echo "Xft.dpi: $D" | xrdb -nocpp -merge
settings IPAMincho 1
open_settings
order=""
for _ in 1 2 3 4 5 6 7 8 9; do
  xdotool key Tab
  sleep 0.3
  order+="$(focus) "
  [[ "$order" == *" picColorType(0) " ]] && import -window "$W" "$WORK/focused.png"
done
# The focus mark on a picture is dotted: along the picture's top row (black
# when unfocused) the mark changes from pixel to pixel.
set -- $(awk '$2 == "picColorType(0)" {printf "%d %d %d\n", $3, $4, $5}' "$GEO")
n=$(convert "$WORK/focused.png" -crop "${3}x1+$1+$2" +repage txt:- \
  | awk 'NR > 1 { if (NR > 2 && $3 != last) changes++; last = $3 } END { print changes + 0 }')
[ "$n" -gt $(($3 / 3)) ] && ok "the focus mark on a picture is dotted ($n changes along $3 pixels)" \
  || bad "focus mark on a picture: $n changes along $3 pixels"
[ "$order" = "cmdFileOpen lstFontList picColorType(0) picColorType(1) optFontSiza(1) picSpeed cmdButton(1) cmdButton(0) txtFilePath " ] \
  && ok "Tab visits the inputs and the three pickers in their order, and back to the path" || bad "Tab order: $order"
back=""
for _ in 1 2 3 4 5 6 7 8 9; do
  xdotool key shift+Tab
  sleep 0.3
  back+="$(focus) "
done
[ "$back" = "cmdButton(0) cmdButton(1) picSpeed optFontSiza(1) picColorType(1) picColorType(0) lstFontList cmdFileOpen txtFilePath " ] \
  && ok "Shift+Tab visits them the other way round, from the path to Cancel first" || bad "Shift+Tab order: $back"
xdotool key Escape
sleep 0.3
xdotool key Return
sleep 0.5
alive "$P" && [ "$(focus)" = txtFilePath ] && ok "Escape and Enter in the path box do nothing: no default or cancel button" \
  || bad "Escape or Enter closed the window or moved the focus"
xdotool type --delay 5 "$KXD"
for _ in 1 2 3 4 5 6 7; do xdotool key Tab; sleep 0.2; done
xdotool key Return
wait_exit "$P" 3000 || { bad "Enter on OK did not close"; kill "$P"; }
[ "$(value 'File Path')|$(value 'Font Type')|$(value 'Que Color')$(value 'Ans Color')$(value 'Font Size')$(value ScrollSpd)" = "$KXD|IPAMincho|0111" ] \
  && ok "tabbing through every control (the font list too) and Enter on OK stores the typed path and nothing else" \
  || { bad "after tabbing through:"; cat "$INI"; }
open_settings
xdotool key Tab Tab Down Tab Right Right Tab Left Tab Right Tab Left Tab space
wait_exit "$P" 3000 || { bad "Space on OK did not close"; kill "$P"; }
face=$(value 'Font Type')
[ "$(value 'Que Color')$(value 'Ans Color')$(value 'Font Size')$(value ScrollSpd)" = "2020" ] \
  && [ -n "$face" ] && [ "$face" != IPAMincho ] && [ "$(value 'File Path')" = "$KXD" ] \
  && ok "arrows choose the face ($face), red, green, 大 and fast; Space on OK stores them" \
  || { bad "after the keyboard choices:"; cat "$INI"; }
settings IPAMincho 7
open_settings
import -window "$W" "$WORK/settings-size7.png"
click 352 86  # 小
click 364 260
wait_exit "$P" 3000 || kill "$P"
[ "$(value 'Font Size')" = 0 ] && ok "with a stored size of 7 the first click on 小 chooses it" \
  || { bad "stored size 7, then 小:"; cat "$INI"; }
stop_xvfb

[ -n "${DOVOREZ_SHOTS:-}" ] && mkdir -p "$DOVOREZ_SHOTS" && cp "$WORK"/*.png "$DOVOREZ_SHOTS"/
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
