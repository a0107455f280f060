#!/usr/bin/env bash
# End-to-end tests of the Linux program in a real X server (Xvfb): the saver,
# the preview in a host window, the settings window, the single-instance
# check, the missing-file box and the XScreenSaver daemon round trip.
# usage: linux_e2e.sh BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
DOVOREZ=$BUILD/dovorez
HOST=$BUILD/x11_host
CHECK=$BUILD/pixel_check
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-e2e.XXXXXX")
chmod 755 "$WORK"
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${XVFB:-}" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb 90 1024x768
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
coproc HOSTP { exec "$HOST" 152 112; }
read -r HOSTWIN <&"${HOSTP[0]}"
pids+=("$HOSTP_PID")
start "$DOVOREZ" /p "$HOSTWIN"; P=$LAST
sleep 2
shot preview
"$CHECK" dots "$WORK/preview.png" 20 20 150 110 >/dev/null && ok "/p draws the dot grid inside the host window" || bad "/p: no dot grid"
"$CHECK" count "$WORK/preview.png" 00FF00 20 20 152 112 >/dev/null && ok "/p lights dots in the question colour" || bad "/p: no lit dots"
start "$DOVOREZ" /p "$HOSTWIN"; P2=$LAST
sleep 0.5
alive "$P2" && ok "a second preview starts beside the first" || bad "second preview refused"
kill "$HOSTP_PID"
wait_exit "$P" 2000 && wait_exit "$P2" 2000 && ok "the previews end with their host window" || bad "preview outlived its host"
"$DOVOREZ" /p 0x7fffff0 2>"$WORK/err.log"; rc=$?
[ $rc -ne 0 ] && grep -q "does not exist" "$WORK/err.log" && ok "/p with a window that does not exist fails clearly" || bad "/p bad window: rc=$rc"
"$DOVOREZ" "/p abc" 2>"$WORK/err.log"; rc=$?
[ $rc -ne 0 ] && grep -q "whole number" "$WORK/err.log" && ok "/p with a non-number fails clearly" || bad "/p abc: rc=$rc"

# ---- the settings window ----
click() { xdotool mousemove $(($1 + $3)) $(($2 + $4)) click 1; sleep 0.2; }
start "$DOVOREZ" /c; P=$LAST
if W=$(wait_window "DO Vorez Setting"); then
  eval "$(xdotool getwindowgeometry --shell "$W")"
  sleep 0.5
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
coproc HOSTX { exec "$HOST" 320 240; }
read -r HOSTWIN <&"${HOSTX[0]}"
pids+=("$HOSTX_PID")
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
kill -HUP "$P"
wait_exit "$P" 1000 && ok "SIGHUP ends the sign inside XScreenSaver's window" || { bad "SIGHUP ignored"; kill -KILL "$P"; }
kill "$HOSTX_PID"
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
coproc HOSTS { exec "$HOST" 152 112; }
read -r HOSTWIN <&"${HOSTS[0]}"
pids+=("$HOSTS_PID")
for sig in TERM INT HUP; do
  start "$DOVOREZ" /p "$HOSTWIN"; P=$LAST
  sleep 0.5
  kill -"$sig" "$P"
  wait_exit "$P" 1000 && ok "SIG$sig ends the preview at once" || { bad "SIG$sig left /p running"; kill -KILL "$P"; }
done
kill "$HOSTS_PID"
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

[ -n "${DOVOREZ_SHOTS:-}" ] && mkdir -p "$DOVOREZ_SHOTS" && cp "$WORK"/*.png "$DOVOREZ_SHOTS"/
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
