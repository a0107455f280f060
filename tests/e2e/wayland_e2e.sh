#!/usr/bin/env bash
# End-to-end tests of the saver on Wayland, in headless sway (wlroots, pixman
# renderer, no input devices): a sign on every output, each output's pixels
# on the lamp grid with lamps lit, the ways of ending (a key through a virtual
# keyboard, a click and pointer motion through a virtual pointer, SIGTERM,
# SIGINT, SIGHUP, the compositor gone), an output added while running and
# one taken away (sway nested in sway), an output at scale 2, a missing question file (one box, then every output),
# swayidle starting the saver and a key ending it; the settings window on
# GTK's Wayland backend at scale 1 and 2 (geometry, a keyboard pass); and in
# weston, which has no layer-shell, the clear refusal.
# usage: wayland_e2e.sh BUILD_DIR   (exit 77: skipped, a tool is missing)
set -u
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
DOVOREZ=$BUILD/dovorez
CHECK=$BUILD/pixel_check
POINTER=$BUILD/wl_pointer
for tool in sway swaymsg grim wtype setpriv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$POINTER" ] || { echo "SKIP: this build has no Wayland support"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run sway as"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: starting sway as nobody needs root"; exit 77; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-wayland.XXXXXX")
chmod 755 "$WORK"
pids=()
SWAY=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  stop_sway
  rm -rf "$WORK"
}
trap cleanup EXIT
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
QUIZ=$BUILD/samples/quiz.kxd

# start_sway OUTPUTS [CONFIG_LINE...]: headless sway as nobody (it refuses to
# run as root) in a runtime folder of its own; exports WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and SWAYSOCK for the clients, which run as root.
start_sway() {
  local outputs=$1
  shift
  export XDG_RUNTIME_DIR=$WORK/run
  rm -rf "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_RUNTIME_DIR" "$WORK/sway-home"
  chown nobody "$XDG_RUNTIME_DIR" "$WORK/sway-home"
  chmod 700 "$XDG_RUNTIME_DIR"
  { echo "xwayland disable"; echo "output * bg #000000 solid_color"; printf '%s\n' "$@"; } >"$WORK/sway.conf"
  chmod 644 "$WORK/sway.conf"
  env -i PATH=/usr/bin:/bin HOME="$WORK/sway-home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_HEADLESS_OUTPUTS="$outputs" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$WORK/sway.conf" \
    >>"$WORK/sway.log" 2>&1 &
  SWAY=$!
  export WAYLAND_DISPLAY="" SWAYSOCK=""
  for _ in $(seq 200); do
    local sock ipc
    sock=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -1)
    ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*' | head -1)
    if [ -n "$sock" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_outputs >/dev/null 2>&1; then
      export WAYLAND_DISPLAY=$sock SWAYSOCK=$ipc
      return 0
    fi
    sleep 0.05
  done
  return 1
}
stop_sway() {
  [ -n "$SWAY" ] || return 0
  kill "$SWAY" 2>/dev/null
  wait_exit "$SWAY" 5000
  SWAY=""
}
# saver [ARG...]: starts dovorez /s; its pid in P
saver() {
  "$DOVOREZ" /s --file "$QUIZ" "$@" >>"$WORK/out.log" 2>&1 &
  P=$!
  pids+=("$P")
}
# ended WHAT [MS]: the saver P ended within the time (a second unless told), with status 0
ended() {
  if wait_exit "$P" "${2:-1000}"; then
    wait "$P"
    local rc=$?
    [ "$rc" -eq 0 ] && ok "$1 ends the saver" || bad "$1: the saver ended with status $rc"
  else
    bad "$1 does not end the saver"
    kill "$P" 2>/dev/null
    wait "$P" 2>/dev/null
  fi
}
# size OUTPUT: the output's pixels as WxH
size() { identify -format '%wx%h' "$WORK/$1.png" 2>/dev/null; }
shot() { grim -o "$1" "$WORK/$2.png" 2>>"$WORK/grim.log"; }
# lamps SHOT: every cell of the whole picture is a lamp at a 10-pixel pitch
lamps() {
  local s
  s=$(size "$1")
  "$CHECK" lamps "$WORK/$1.png" 0 0 "${s%x*}" "${s#*x}" >/dev/null
}
# lit SHOT: pixels of lit lamps (any of the four colours' highlights or the title's green)
lit() {
  local n=0 c
  for c in 42FF42 00D600; do n=$((n + $("$CHECK" count "$WORK/$1.png" "$c" 2>/dev/null || echo 0))); done
  echo "$n"
}
# wait_drawn OUTPUT NAME: waits until the output shows the lamp grid
wait_drawn() {
  for _ in $(seq 60); do
    shot "$1" "$2" && lamps "$2" && return 0
    sleep 0.1
  done
  return 1
}

# window_named TITLE: the size sway gives the window of that title (logical units), WxH
window_named() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[1]:
        print("%dx%d" % (n["geometry"]["width"], n["geometry"]["height"]))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1" | head -1
}

if ! start_sway 2; then
  bad "headless sway does not start (see its log below)"
  cat "$WORK/sway.log"
  exit 1
fi

# ---- every output: the lamp grid, lamps lit, each at its own size ----
swaymsg output HEADLESS-2 resolution 1024x768 >/dev/null
saver
wait_drawn HEADLESS-1 first-1 && ok "output 1 shows the lamp grid" || bad "output 1: no lamp grid"
wait_drawn HEADLESS-2 first-2 && ok "output 2 shows the lamp grid" || bad "output 2: no lamp grid"
[ "$(size first-1)" = 1280x720 ] && [ "$(size first-2)" = 1024x768 ] \
  && ok "each output at its own size" || bad "output sizes $(size first-1) and $(size first-2)"
sleep 6  # the intro (about 4.2 s), then the ticker
shot HEADLESS-1 run-1
shot HEADLESS-2 run-2
for o in 1 2; do
  lamps "run-$o" && ok "output $o: every cell a lamp while running" || bad "output $o: the grid is broken"
  n=$(lit "run-$o")
  [ "$n" -gt 20 ] && ok "output $o: question lamps lit ($n pixels)" || bad "output $o: no lit lamps"
done
mkdir -p "$BUILD/screenshots"
cp "$WORK/run-1.png" "$BUILD/screenshots/wayland-sway.png"
alive "$P" && ok "the saver runs on until input" || bad "the saver ended by itself"

# ---- an output added while running gets its own sign ----
# (Headless sway 1.7 cannot take an output away again: its headless outputs
# refuse to be disabled. Sway nested in sway does it below.)
swaymsg create_output >/dev/null
wait_drawn HEADLESS-3 added && ok "an output added while running shows its own sign" \
  || bad "the added output shows no sign"
shot HEADLESS-1 after-a
sleep 0.3
shot HEADLESS-1 after-b
alive "$P" && ! cmp -s "$WORK/after-a.png" "$WORK/after-b.png" \
  && ok "the first output's sign runs on beside the new one" || bad "the first output stopped"

# ---- scale 2: lamps of 10 physical pixels ----
swaymsg output HEADLESS-2 scale 2 >/dev/null
sleep 0.3
wait_drawn HEADLESS-2 scaled
[ "$(size scaled)" = 1024x768 ] && lamps scaled \
  && ok "scale 2 while running: the lamp grid at 10 physical pixels" || bad "scale 2: no grid ($(size scaled))"

# ---- a key through a virtual keyboard ----
wtype -s 300 a  # the saver takes the new keyboard before the key
ended "a key (wtype)"

# ---- a sign started at scale 2 ----
saver
wait_drawn HEADLESS-2 start-scaled && ok "started at scale 2: the lamp grid at 10 physical pixels" \
  || bad "started at scale 2: no lamp grid"
# The virtual pointer appears and moves (that first motion does not count), then clicks.
"$POINTER" wait 300 move 1 1 wait 200 click
ended "a click (virtual pointer)"

# ---- pointer motion: the first motion and a few pixels do not count ----
saver
wait_drawn HEADLESS-1 before-motion >/dev/null
"$POINTER" wait 300 move 300 200 wait 200 move 2 1 wait 200 move -1 2
sleep 0.5
alive "$P" && ok "the first motion and a move of 2 pixels leave the saver running" \
  || bad "the first motion or a tiny move ended the saver"
"$POINTER" wait 300 move 40 0
ended "pointer motion beyond a few pixels"

# ---- signals ----
for sig in TERM INT HUP; do
  saver
  wait_drawn HEADLESS-1 "sig-$sig" >/dev/null
  kill -"$sig" "$P"
  ended "SIG$sig"
done

# ---- one saver per session ----
saver
FIRST=$P
wait_drawn HEADLESS-1 single >/dev/null
saver
wait_exit "$P" 2000 && alive "$FIRST" && ok "a second dovorez /s beside a running one exits at once" \
  || bad "a second saver ran beside the first"
kill "$P" 2>/dev/null
P=$FIRST
kill -TERM "$P"
ended "SIGTERM after the second start"

# ---- swayidle starts the saver, a later timeout still runs, a key ends it ----
# The README's recipe: the saver in the background, so that swayidle -w goes
# on to the locker's timeout (a stand-in that leaves a file here).
if command -v swayidle >/dev/null; then
  swayidle -w timeout 300 "$DOVOREZ /s --file $QUIZ &" timeout 600 "touch $WORK/locked" \
    >>"$WORK/idle.log" 2>&1 &
  IDLE=$!
  pids+=("$IDLE")
  sleep 0.5
  kill -USR1 "$IDLE"
  wait_drawn HEADLESS-1 idle && ok "swayidle (forced idle) starts the saver" || bad "swayidle: no saver"
  for _ in $(seq 40); do [ -e "$WORK/locked" ] && break; sleep 0.05; done
  [ -e "$WORK/locked" ] && ok "the locker's timeout runs while the saver shows" \
    || bad "swayidle waits on the saver: the locker's timeout never ran"
  wtype -s 300 a
  sleep 1
  shot HEADLESS-1 idle-after
  ! lamps idle-after && ok "a key ends the saver swayidle started" || bad "the saver from swayidle runs on"
  kill "$IDLE"
  wait "$IDLE" 2>/dev/null
else
  echo "SKIP: swayidle is not installed"
fi

# ---- a question file that cannot be read: one box, then every output ----
if command -v python3 >/dev/null; then
  "$DOVOREZ" /s --file /nonexistent/quiz.kxd >"$WORK/box.log" 2>&1 &
  P=$!
  pids+=("$P")
  box=""
  for _ in $(seq 100); do
    box=$(window_named "File読込Error")
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] && ok "a missing question file: the box shows before the saver covers the screen" \
    || bad "a missing question file: no box"
  wtype -s 300 -k Return -k Shift_L -s 100
  wait_drawn HEADLESS-1 box-1 && wait_drawn HEADLESS-2 box-2 && alive "$P" \
    && ok "after the box, the saver covers every output" || bad "after the box: no saver on every output"
  outputs=$(swaymsg -t get_outputs | grep -c '"name"')
  [ -z "$(window_named "File読込Error")" ] \
    && [ "$(grep -c "File読込Error" "$WORK/box.log")" -eq $((outputs - 1)) ] \
    && ok "the other outputs' signs report the file on stderr, not in more boxes" \
    || { bad "messages about the missing file ($outputs outputs):"; cat "$WORK/box.log"; }
  kill -TERM "$P"
  ended "SIGTERM after the box"
fi

# ---- the settings window on GTK's Wayland backend, without X ----
DIALOG=$BUILD/dialog_check
GEO=$WORK/geometry.txt
INI=$XDG_CONFIG_HOME/DOVorez/settings.ini
KXD=$WORK/quiz.kxd
printf '%*s' 351 '' >"$KXD"
# key NAME: one key through a virtual keyboard. GTK acts on a virtual
# keyboard's last key only once another follows: a Shift tap, which the
# window ignores, comes after it.
key() { wtype -s 200 -k "$1" -k Shift_L -s 100; }
focus() { "$DIALOG" focus "$GEO"; }
window_size() { window_named "DO Vorez Setting"; }
# open_settings: /c with the geometry report; its pid in P
open_settings() {
  rm -f "$GEO"
  DOVOREZ_DIALOG_GEOMETRY="$GEO" "$DOVOREZ" /c >>"$WORK/out.log" 2>&1 &
  P=$!
  pids+=("$P")
  for _ in $(seq 150); do [ -s "$GEO" ] && [ -n "$(window_size)" ] && break; sleep 0.1; done
  sleep 0.7  # the report is written again after the window's last layout
}
# settings_at LABEL D FACTOR: the window's geometry at D dots per inch, its
# client area FACTOR times the size sway gives it
settings_at() {
  open_settings
  if "$DIALOG" geometry "$GEO" "$2" >"$WORK/check.txt"; then
    ok "$1: window and every control at the scale, inside the window and their frames, none overlapping"
  else
    bad "$1: the window's geometry:"
    cat "$WORK/check.txt"
  fi
  local s client
  s=$(window_size)
  client=$(awk '/^client/ {print $2 "x" $3}' "$GEO")
  [ -n "$s" ] && [ "$((${s%x*} * $3))x$((${s#*x} * $3))" = "$client" ] \
    && ok "$1: the Wayland window ($s) is the reported client area ($client)" \
    || bad "$1: window $s, report $client"
}
if command -v python3 >/dev/null && [ -x "$DIALOG" ]; then
  mkdir -p "$(dirname "$INI")"
  printf '[Option]\nFile Path=\nFont Type=IPAMincho\nQue Color=0\nAns Color=1\nFont Size=1\nScrollSpd=1\n' >"$INI"
  swaymsg output HEADLESS-1 scale 1 >/dev/null
  swaymsg focus output HEADLESS-1 >/dev/null
  settings_at "settings at scale 1" 96 1
  saver
  wait_exit "$P" 2000 && ok "/s beside the settings window exits at once" || { bad "/s ran beside the settings window"; kill "$P"; }
  P=${pids[-2]}
  order=""
  for _ in 1 2 3 4 5 6 7 8 9; do
    key Tab
    order+="$(focus) "
  done
  [ "$order" = "cmdFileOpen lstFontList picColorType(0) picColorType(1) optFontSiza(1) picSpeed cmdButton(1) cmdButton(0) txtFilePath " ] \
    && ok "Tab visits the inputs and the three pickers in their order, and back to the path" || bad "Tab order: $order"
  wtype -s 200 "$KXD"
  for _ in 1 2 3 4 5 6 7; do key Tab; done
  key Return
  if wait_exit "$P" 3000; then
    [ "$(sed -n 's/^File Path=//p' "$INI")" = "$KXD" ] \
      && ok "a typed path and Enter on OK are stored" || { bad "after the keyboard pass:"; cat "$INI"; }
  else
    bad "Enter on OK did not close the settings window"
    kill "$P"
  fi
  swaymsg output HEADLESS-1 scale 2 >/dev/null
  settings_at "settings at scale 2" 192 2
  kill "$P"
  wait_exit "$P" 2000
  swaymsg output HEADLESS-1 scale 1 >/dev/null
else
  echo "SKIP: the settings window's checks need python3 and dialog_check"
fi

# ---- an output taken away: sway nested in sway, one of its windows closed ----
# The nested sway's outputs are windows of the outer one; closing one takes
# that output away, which headless outputs cannot do.
env -i PATH=/usr/bin:/bin HOME="$WORK/sway-home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  WAYLAND_DISPLAY="$WAYLAND_DISPLAY" WLR_BACKENDS=wayland WLR_RENDERER=pixman WLR_WL_OUTPUTS=2 \
  setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$WORK/sway.conf" \
  >>"$WORK/nested.log" 2>&1 &
NESTED=$!
pids+=("$NESTED")
OUTER=$WAYLAND_DISPLAY
nested=""
for _ in $(seq 200); do
  nested=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' ! -name "$OUTER" -printf '%f\n' | head -1)
  [ -n "$nested" ] && [ -n "$(window_named "wlroots - WL-2")" ] && break
  sleep 0.05
done
if [ -n "$nested" ]; then
  export WAYLAND_DISPLAY=$nested
  saver
  wait_drawn WL-1 nested-1 && wait_drawn WL-2 nested-2 && ok "nested sway: both outputs show the lamp grid" \
    || bad "nested sway: not every output shows the saver"
  WAYLAND_DISPLAY=$OUTER swaymsg '[title="wlroots - WL-2"] kill' >/dev/null
  sleep 0.8
  shot WL-1 gone-a
  sleep 0.3
  shot WL-1 gone-b
  alive "$P" && ! cmp -s "$WORK/gone-a.png" "$WORK/gone-b.png" \
    && ok "an output taken away drops only its sign: the other output's runs on" \
    || bad "an output taken away stopped the saver"
  kill -TERM "$P"
  ended "SIGTERM after an output went"
  export WAYLAND_DISPLAY=$OUTER
else
  bad "sway nested in sway does not start"
fi
kill "$NESTED" 2>/dev/null
wait_exit "$NESTED" 5000

# ---- the compositor goes away ----
saver
wait_drawn HEADLESS-1 last >/dev/null
stop_sway
ended "the compositor going away" 2000

# ---- choosing by hand, and no layer-shell (weston) ----
"$DOVOREZ" /s --backend wayland >"$WORK/nowayland.txt" 2>&1
rc=$?
[ "$rc" -eq 1 ] && grep -q "cannot connect to a Wayland compositor" "$WORK/nowayland.txt" \
  && ok "--backend wayland without a compositor: exit 1 and why" || bad "--backend wayland without a compositor: status $rc"
if command -v weston >/dev/null; then
  export XDG_RUNTIME_DIR=$WORK/weston-run
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --socket=weston-test --idle-time=0 >>"$WORK/weston.log" 2>&1 &
  WESTON=$!
  pids+=("$WESTON")
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/weston-test" ] && break; sleep 0.05; done
  export WAYLAND_DISPLAY=weston-test
  "$DOVOREZ" /s >"$WORK/refusal.txt" 2>&1
  rc=$?
  lines=$(wc -l <"$WORK/refusal.txt")
  [ "$rc" -eq 1 ] && [ "$lines" -eq 1 ] && grep -q "layer-shell" "$WORK/refusal.txt" \
    && grep -q "sway" "$WORK/refusal.txt" && grep -q "no X display" "$WORK/refusal.txt" \
    && ok "weston without X: exit 1 with one line saying why and what to use" \
    || bad "weston without X: status $rc, $(cat "$WORK/refusal.txt")"
  "$DOVOREZ" /s --backend wayland >"$WORK/refusal2.txt" 2>&1
  rc=$?
  [ "$rc" -eq 1 ] && grep -q "layer-shell" "$WORK/refusal2.txt" \
    && ok "weston, --backend wayland: exit 1 and why" || bad "weston, --backend wayland: status $rc"
  kill "$WESTON"
  wait_exit "$WESTON" 5000
else
  echo "SKIP: weston is not installed"
fi

echo "passed $passed, failed $failed"
if [ "$failed" -gt 0 ]; then
  echo "---- saver output ----"
  cat "$WORK/out.log"
  echo "---- sway log (last lines) ----"
  tail -20 "$WORK/sway.log"
fi
[ "$failed" -eq 0 ]
