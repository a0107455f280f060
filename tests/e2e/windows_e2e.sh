#!/usr/bin/env bash
# End-to-end tests of dovorez.scr under Wine in a real X server (Xvfb): the
# saver, the preview in a Win32 host window, the settings window and the
# registry, the single-instance check and the missing-file box; then the
# settings window at 96, 120, 144 and 192 dpi, its child windows' rectangles
# read from another process (win32_probe), WM_DPICHANGED, and a keyboard-only
# pass; last, a display that changes size while the saver runs (in Xephyr).
# Wine 8 takes its dpi from HKCU\Control Panel\Desktop\LogPixels (not from
# HKCU\Software\Wine\Fonts\LogPixels), read when its processes start.
# usage: windows_e2e.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR (for pixel_check)
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
CHECK=$(cd "$2" && pwd)/pixel_check
DIALOG=$(cd "$2" && pwd)/dialog_check
SCR=$BUILD/dovorez.scr
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-wine-e2e.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wineserver -k >/dev/null 2>&1
  stop_xvfb
  if [ -n "${DOVOREZ_KEEP:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
if [ ! -x "$CHECK" ] || [ ! -x "$DIALOG" ]; then echo "pixel_check or dialog_check not built in $2"; exit 1; fi

start_xvfb 141 1400x1000 96
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
# Windows has the MS fonts; this prefix maps their names to the IPA fonts.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ 明朝"="IPAMincho"\r\n"ＭＳ ゴシック"="IPAGothic"\r\n"MS Mincho"="IPAMincho"\r\n"MS Gothic"="IPAGothic"\r\n' \
  | iconv -f UTF-8 -t UTF-16 >"$WORK/fonts.reg"
wine regedit /S "$WORK/fonts.reg" >/dev/null 2>&1
wineserver -p >/dev/null 2>&1  # keep the server up between programs
KEY='HKCU\Software\DOVorez\Option'

start() { wine "$@" >>"$WORK/out.log" 2>&1 & LAST=$!; pids+=("$LAST"); }
stop() { kill "$1" 2>/dev/null; wait_exit "$1" 3000 || kill -KILL "$1" 2>/dev/null; }
shot() { import -window root "$WORK/$1.png"; }
regval() { wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' | awk -v k="$1" '$0 ~ k {print $NF}'; }

cd "$BUILD"
# ---- the saver ----
xdotool mousemove 500 400
start "$SCR" /s; P=$LAST
if W=$(wait_window "ZADUV Screen" 15); then
  geo=$(xwininfo -id "$W" | awk '/Width:/{w=$2}/Height:/{h=$2}END{print w"x"h}')
  [ "${geo%x*}" -ge 1024 ] && [ "${geo#*x}" -ge 768 ] && ok "/s covers the screen ($geo)" || bad "/s window is $geo"
else
  bad "/s shows no window captioned ZADUV Screen"
fi
sleep 7
shot saver
"$CHECK" lamps "$WORK/saver.png" 0 0 1020 760 >/dev/null && ok "/s shows the lamp grid at a 10-pixel pitch" || bad "no lamp grid"
n=$("$CHECK" count "$WORK/saver.png" 42FF42)
[ "${n:-0}" -gt 20 ] && ok "/s lights question lamps ($n highlight pixels)" || bad "no lit question lamps"
for second in /s /c "/p 1"; do
  start "$SCR" $second; Q=$LAST
  wait_exit "$Q" 5000 && ! xdotool search --onlyvisible --name "^DO Vorez Setting$" >/dev/null 2>&1 \
    && ok "$second beside a running saver exits at once" || { bad "$second beside the saver stayed"; stop "$Q"; }
done
t0=$(now_ms)
xdotool mousemove_relative 1 0
if wait_exit "$P" 1500; then ok "a one-pixel move ends the saver ($(($(now_ms) - t0)) ms)"; else bad "saver still running after a move"; stop "$P"; fi
start "$SCR" /s; P=$LAST
wait_window "ZADUV Screen" 15 >/dev/null
sleep 1
t0=$(now_ms)
xdotool key shift
if wait_exit "$P" 1500; then ok "Shift alone ends the saver ($(($(now_ms) - t0)) ms)"; else bad "saver ignores a key"; stop "$P"; fi
# Two /s started at the same moment: one saver (a named mutex claimed before
# either window shows, beside the caption check).
single=0
for trial in 1 2 3 4 5 6; do
  start "$SCR" /s; A=$LAST
  start "$SCR" /s; B=$LAST
  sleep 4
  n=0
  alive "$A" && n=$((n + 1))
  alive "$B" && n=$((n + 1))
  [ "$n" -eq 1 ] && single=$((single + 1))
  stop "$A"; stop "$B"
done
[ "$single" -eq 6 ] && ok "two /s started together end up as one saver (6 of 6 trials)" \
  || bad "two savers ran ($single of 6 trials single)"
# The claim alone, before any window exists, ends a second /s or /c at once.
coproc HOLD { exec wine "$BUILD/win32_probe.exe" hold 'Local\DOVorez.ZADUV Screen' 20; }
HOLDPID=$HOLD_PID
pids+=("$HOLDPID")
read -r held <&"${HOLD[0]}"
for second in /s /c; do
  start "$SCR" $second; Q=$LAST
  wait_exit "$Q" 5000 && ! xdotool search --name "^(ZADUV Screen|DO Vorez Setting)$" >/dev/null 2>&1 \
    && ok "$second while a starting saver holds its claim exits at once (${held%$'\r'})" \
    || { bad "$second ran beside a starting saver's claim"; stop "$Q"; }
done
stop "$HOLDPID"

# ---- the preview in a Win32 host ----
# Wine does not show a child window drawn by another process, so the host
# reports the child it holds; the preview's pixels are held by the core's
# tests and by the Linux end-to-end test.
coproc HOSTP { exec wine "$BUILD/win32_host.exe" 152 112 8; }
read -r HOSTWIN <&"${HOSTP[0]}"
HOSTWIN=${HOSTWIN//$'\r'/}
pids+=("$HOSTP_PID")
start "$SCR" /p "$HOSTWIN"; P=$LAST
children=""
while read -r -t 10 line <&"${HOSTP[0]}"; do
  line=${line//$'\r'/}
  [ "$line" = "end of children" ] && break
  children+="$line;"
done
case "$children" in
  *"child preview window 152x112 visible"*) ok "/p puts a visible child window filling the host's client area" ;;
  *) bad "/p: host holds [$children]" ;;
esac
alive "$P" && ok "the preview keeps running while its host is open" || bad "the preview ended early"
wait_exit "$HOSTP_PID" 8000
wait_exit "$P" 3000 && ok "the preview ends when the host window is destroyed" || { bad "preview outlived its host"; stop "$P"; }
# A host that dies without destroying its window (its process killed).
coproc HOSTK { exec wine "$BUILD/win32_host.exe" 152 112 60; }
read -r HOSTWIN <&"${HOSTK[0]}"
HOSTWIN=${HOSTWIN//$'\r'/}
pids+=("$HOSTK_PID")
start "$SCR" /p "$HOSTWIN"; P=$LAST
sleep 2
kill -KILL "$HOSTK_PID"
t0=$(now_ms)
wait_exit "$P" 3000 && ok "the preview ends when its host process is killed ($(($(now_ms) - t0)) ms)" \
  || { bad "preview outlived its killed host"; stop "$P"; }

# ---- the settings window ----
click() { xdotool mousemove $(($1 + $3)) $(($2 + $4)) click 1; sleep 0.3; }
# Without a window manager, Wine's X window is the client area.
client_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  CX=$X
  CY=$Y
}
start "$SCR" /c; P=$LAST
if W=$(wait_window "DO Vorez Setting" 15); then
  eval "$(xdotool getwindowgeometry --shell "$W")"
  # The client area of a 490 x 310 window: inside equal side borders, a caption above.
  border=$(((490 - WIDTH) / 2)); caption=$((310 - HEIGHT - 2 * border))
  [ $border -ge 1 ] && [ $border -le 4 ] && [ $caption -ge 16 ] && [ $caption -le 30 ] \
    && ok "/c opens a 490x310 window (client ${WIDTH}x$HEIGHT)" || bad "/c client area is ${WIDTH}x$HEIGHT"
  client_origin "$W"
  sleep 1
  shot settings
  click $CX $CY 272 92    # question colour: x 40 in picColorType(0) -> red
  click $CX $CY 292 124   # answer colour: x 60 in picColorType(1) -> blue
  click $CX $CY 425 86    # size "大"
  click $CX $CY 436 140   # speed: x 100 in picSpeed -> slow
  shot settings-clicked
  click $CX $CY 364 260   # ＯＫ
  wait_exit "$P" 5000 && ok "OK closes the settings window" || bad "OK did not close"
  [ "$(regval 'Que Color')" = 2 ] && [ "$(regval 'Ans Color')" = 3 ] && [ "$(regval 'Font Size')" = 2 ] \
    && [ "$(regval ScrollSpd)" = 2 ] && ok "OK writes the values wine reg query shows" \
    || { bad "registry after OK:"; wine reg query "$KEY"; }
else
  bad "/c shows no window captioned DO Vorez Setting"
fi
before=$(wine reg query "$KEY" 2>/dev/null | md5sum)
start "$SCR" /c; P=$LAST
W=$(wait_window "DO Vorez Setting" 15) && client_origin "$W"
sleep 1
click $CX $CY 240 92; click $CX $CY 345 86
click $CX $CY 436 260   # ｷｬﾝｾﾙ
wait_exit "$P" 5000 && [ "$(wine reg query "$KEY" 2>/dev/null | md5sum)" = "$before" ] \
  && ok "Cancel closes and stores nothing" || bad "Cancel stored or stayed"
start "$SCR" /c; P=$LAST
W=$(wait_window "DO Vorez Setting" 15) && client_origin "$W"
sleep 1
click $CX $CY 200 32
xdotool type --delay 20 'C:\nowhere\quiz.kxd'
click $CX $CY 364 260
if B=$(wait_window "File読込Error" 5); then
  ok "OK with a missing file shows File読込Error"
  xdotool windowfocus "$B" key Return
  sleep 0.5
else
  bad "no File読込Error box for a missing file"
fi
alive "$P" && [ "$(wine reg query "$KEY" 2>/dev/null | md5sum)" = "$before" ] \
  && ok "the refused OK keeps the window and stores nothing" || bad "refused OK closed or stored"
stop "$P"

# ---- the missing-file box at /s ----
wine reg add "$KEY" /v "File Path" /t REG_SZ /d 'C:\nowhere\quiz.kxd' /f >/dev/null 2>&1
start "$SCR" /s; P=$LAST
if B=$(wait_window "File読込Error" 10); then
  shot missing
  ok "/s with a missing question file shows File読込Error"
  xdotool windowfocus "$B" key Return
  wait_window "ZADUV Screen" 10 >/dev/null && ok "then the saver runs (the built-in question)" || bad "no saver after the box"
else
  bad "/s with a missing file shows no box"
fi
sleep 1
xdotool mousemove_relative 3 3
wait_exit "$P" 3000 || stop "$P"

# ---- the settings window at every scale, read from the real window ----
GEO=$WORK/geometry.txt
KXD=$WORK/quiz.kxd
printf '%*s' 351 '' >"$KXD"
WKXD="Z:${KXD//\//\\}"
# wine_dpi D: Wine's processes, started again at D dots per inch
wine_dpi() {
  wineserver -k >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
}
# settings FONT SIZE: the six values, these and the defaults
settings() {
  wine reg delete "$KEY" /f >/dev/null 2>&1
  for kv in "File Path=" "Font Type=$1" "Que Color=0" "Ans Color=1" "Font Size=$2" "ScrollSpd=1"; do
    wine reg add "$KEY" /v "${kv%%=*}" /t REG_SZ /d "${kv#*=}" /f >/dev/null 2>&1
  done
}
probe() { wine "$BUILD/win32_probe.exe" "$@" 2>/dev/null | tr -d '\r' >"$GEO"; }
focus() { probe geometry && "$DIALOG" focus "$GEO"; }
open_settings() {
  start "$SCR" /c; P=$LAST
  W=$(wait_window "DO Vorez Setting" 15) || return 1
  sleep 1
  client_origin "$W"
  # Without a window manager the keyboard goes where X's focus is put.
  xdotool mousemove $((CX + 4)) $((CY + 4)) windowfocus "$W"
  sleep 0.3
  probe geometry
}
at() { xdotool mousemove $((CX + $1 * D / 96)) $((CY + $2 * D / 96)); sleep 0.3; }
link_pixels() {
  import -window "$W" "$WORK/link.png"
  set -- "$1" $(awk '$2 == "lblURL" {print $3, $4, $5, $6}' "$GEO")
  "$CHECK" count "$WORK/link.png" "$1" "$2" "$3" "$4" "$5"
}
# scale D: the window at D dots per inch
scale() {
  D=$1
  local label=${D}dpi
  wine_dpi "$D"
  settings IPAMincho 1
  if ! open_settings; then
    bad "$label: no settings window"
    return
  fi
  if "$DIALOG" geometry "$GEO" "$D" >"$WORK/check.txt"; then
    ok "$label: $(awk '/^window/ {print $2 "x" $3}' "$GEO") window, every control at the scale, inside the window and their frames, none overlapping, the link left of OK"
  else
    bad "$label: the window's geometry:"
    cat "$WORK/check.txt"
  fi
  import -window "$W" "$WORK/settings-$label.png"
  "$DIALOG" edges "$WORK/settings-$label.png" "$GEO" >"$WORK/check.txt" \
    && ok "$label: nothing is cut off at the window's edges" || { bad "$label: edges"; cat "$WORK/check.txt"; }
  at 60 268
  m=$(link_pixels FF00FF)
  "$DIALOG" cursor "$D" >"$WORK/check.txt" && ok "$label: over the link the pointer is cursor 3, the hand" \
    || { bad "$label: pointer over the link"; cat "$WORK/check.txt"; }
  at 200 182
  a=$(link_pixels FF00FF)
  at 190 145
  b=$(link_pixels FF00FF)
  at 175 245
  c=$(link_pixels FF00FF)
  blue=$(link_pixels 0000FF)
  [ "${m:-0}" -gt 0 ] && [ "${a:-0}" -gt 0 ] && [ "${b:-0}" -gt 0 ] && [ "${c:-0}" -eq 0 ] && [ "${blue:-0}" -gt 0 ] \
    && ok "$label: the link stays magenta over a label and a frame, turns blue over bare background" \
    || bad "$label: link magenta pixels $m, $a, $b, then $c (blue $blue)"
  for xy in "272 92" "292 124" "440 86" "436 140" "336 268"; do  # red, blue, 大, slow, OK's left edge
    at $xy
    xdotool click 1
    sleep 0.3
  done
  if wait_exit "$P" 5000; then
    [ "$(regval 'Que Color') $(regval 'Ans Color') $(regval 'Font Size') $(regval ScrollSpd)" = "2 3 2 2" ] \
      && ok "$label: clicks at the scale choose red, blue, 大 and slow; OK's left edge presses OK" \
      || { bad "$label: stored after clicks:"; wine reg query "$KEY"; }
  else
    bad "$label: a click on OK's left edge did not press OK"
    stop "$P"
  fi
}
for d in 96 120 144 192; do scale "$d"; done

# ---- WM_DPICHANGED: dragged onto a monitor of 144 dpi ----
D=96
wine_dpi "$D"
settings IPAMincho 1
if open_settings; then
  probe dpichange 144
  sleep 1
  "$DIALOG" geometry "$GEO" 144 >"$WORK/check.txt" \
    && ok "WM_DPICHANGED to 144 dpi lays the window out again at the suggested size" \
    || { bad "after WM_DPICHANGED:"; cat "$WORK/check.txt"; }
  import -window "$W" "$WORK/settings-dpichanged.png"
  "$DIALOG" edges "$WORK/settings-dpichanged.png" "$GEO" >/dev/null \
    && ok "and nothing is cut off at its edges" || bad "edges after WM_DPICHANGED"
  stop "$P"
else
  bad "no settings window for WM_DPICHANGED"
fi

# ---- the keyboard alone, at 120 dpi ----
D=120
wine_dpi "$D"
settings IPAMincho 1
open_settings
order=""
for _ in 1 2 3 4 5 6 7 8 9; do
  xdotool key Tab
  sleep 0.3
  order+="$(focus) "
done
[ "$order" = "cmdFileOpen lstFontList picColorType(0) picColorType(1) optFontSiza(1) picSpeed cmdButton(1) cmdButton(0) txtFilePath " ] \
  && ok "Tab visits the inputs and the three pickers in their order, and back to the path" || bad "Tab order: $order"
xdotool key Escape
sleep 0.3
xdotool key Return
sleep 0.5
alive "$P" && [ "$(focus)" = txtFilePath ] && ok "Escape and Enter in the path box do nothing: no default or cancel button" \
  || bad "Escape or Enter closed the window or moved the focus"
xdotool type --delay 20 "$WKXD"
for _ in 1 2 3 4 5 6 7; do xdotool key Tab; sleep 0.3; done
xdotool key Return
wait_exit "$P" 5000 || { bad "Enter on OK did not close"; stop "$P"; }
[ "$(regval 'Font Type')|$(regval 'Que Color')$(regval 'Ans Color')$(regval 'Font Size')$(regval ScrollSpd)" = "IPAMincho|0111" ] \
  && [ "$(wine reg query "$KEY" /v 'File Path' 2>/dev/null | tr -d '\r' | grep -c 'quiz.kxd')" = 1 ] \
  && ok "tabbing through every control (the font list too) and Enter on OK stores the typed path and nothing else" \
  || { bad "after tabbing through:"; wine reg query "$KEY"; }
open_settings
for k in Tab Tab Up Tab Right Right Tab Left Tab Right Tab Left Tab space; do xdotool key "$k"; sleep 0.2; done
wait_exit "$P" 5000 || { bad "Space on OK did not close"; stop "$P"; }
face=$(regval 'Font Type')
[ "$(regval 'Que Color')$(regval 'Ans Color')$(regval 'Font Size')$(regval ScrollSpd)" = "2020" ] \
  && [ -n "$face" ] && [ "$face" != IPAMincho ] \
  && ok "arrows choose the face ($face), red, green, 大 and fast; Space on OK stores them" \
  || { bad "after the keyboard choices:"; wine reg query "$KEY"; }

# ---- a screen that changes size (the display settings, a monitor plugged in) ----
# Xvfb cannot change its size; Xephyr, nested in it, changes its screen through
# RandR, and Wine then sends every top-level window WM_DISPLAYCHANGE.
wineserver -k >/dev/null 2>&1
start_xephyr 170 1024x768
pids+=("$XEPHYR")
resize_screen() { wine "$BUILD/win32_probe.exe" displaymode "$1" "$2" >/dev/null 2>&1; }
wine reg add "$KEY" /v ScrollSpd /t REG_SZ /d 1 /f >/dev/null 2>&1
start "$SCR" /s; P=$LAST
if W=$(wait_window "ZADUV Screen" 20); then
  follows_screen_changes "$P" "$W" 20 "$CHECK" "$WORK"  # speed 1: a step of 20 pixels
  xdotool key shift
  wait_exit "$P" 1500 && ok "the resized saver still ends on a key" || { bad "resized saver ignores a key"; stop "$P"; }
else
  bad "/s shows no window under Xephyr"
fi
wineserver -k >/dev/null 2>&1
stop_xephyr

[ -n "${DOVOREZ_SHOTS:-}" ] && mkdir -p "$DOVOREZ_SHOTS" && cp "$WORK"/*.png "$WORK"/out.log "$DOVOREZ_SHOTS"/
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
