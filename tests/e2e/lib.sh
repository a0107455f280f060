# Helpers shared by the end-to-end scripts (sourced).
passed=0
failed=0
ok() { echo "PASS: $1"; passed=$((passed + 1)); }
bad() { echo "FAIL: $1"; failed=$((failed + 1)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# alive PID: running and not a zombie
alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${s#Z}" = "$s" ]; }
# wait_exit PID TIMEOUT_MS: true when the process ended within the time
wait_exit() {
  local end=$(($(now_ms) + $2))
  while [ "$(now_ms)" -lt $end ]; do
    alive "$1" || return 0
    sleep 0.01
  done
  return 1
}
# wait_window NAME [TIMEOUT_S]: prints the id of a mapped window of that name once there is one
wait_window() {
  local end=$(($(now_ms) + ${2:-5} * 1000))
  while [ "$(now_ms)" -lt $end ]; do
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
# free_display FIRST: the first X display number from FIRST on that nobody uses
free_display() {
  for n in $(seq "$1" $(($1 + 50))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
}
# start_xvfb FIRST WxH [DPI [DEPTH [XVFB_ARG...]]]: starts a server (96 dots
# per inch and 24-bit colour unless told),
# exports DISPLAY, sets XVFB to its pid. -noreset keeps the X resources (xrdb)
# when the last client leaves.
start_xvfb() {
  export DISPLAY=":$(free_display "$1")"
  local size=$2 dpi=${3:-96} depth=${4:-24}
  shift $(($# < 4 ? $# : 4))
  Xvfb "$DISPLAY" -screen 0 "${size}x$depth" -dpi "$dpi" -noreset -nolisten tcp "$@" >/dev/null 2>&1 &
  XVFB=$!
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
}
# stop_xvfb: ends the server start_xvfb started and waits until it has gone
stop_xvfb() {
  [ -n "${XVFB:-}" ] || return 0
  kill "$XVFB" 2>/dev/null
  wait_exit "$XVFB" 5000
  XVFB=""
}
# start_xephyr FIRST WxH: a nested X server inside the current display whose
# screen changes size through RandR (Xvfb's cannot); DISPLAY is set to it,
# OUTER_DISPLAY keeps the outer one, XEPHYR is its pid. stop_xephyr ends it.
start_xephyr() {
  OUTER_DISPLAY=$DISPLAY
  local nested=":$(free_display "$1")"
  Xephyr "$nested" -screen "$2" -resizeable -dpi 96 -nolisten tcp >/dev/null 2>&1 &
  XEPHYR=$!
  for _ in $(seq 100); do DISPLAY=$nested xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  export DISPLAY=$nested
}
stop_xephyr() {
  kill "$XEPHYR" 2>/dev/null
  wait_exit "$XEPHYR" 5000
  export DISPLAY=$OUTER_DISPLAY
}
# follows_screen_changes PID WINDOW STEP CHECK WORK: resizes the screen with the
# caller's resize_screen W H to 800x600 and 1280x1024 and checks that the
# full-screen saver's window follows (it reaches STEP pixels past the right
# edge) with lamps to the edges (CHECK is pixel_check, WORK holds screenshots).
follows_screen_changes() {
  local pid=$1 win=$2 step=$3 check=$4 work=$5 size geo w h
  for size in 800x600 1280x1024; do
    w=${size%x*} h=${size#*x}
    resize_screen "$w" "$h"
    sleep 2
    geo=$(xwininfo -id "$win" | awk '/Absolute upper-left X:/{x=$4}/Absolute upper-left Y:/{y=$4}/Width:/{w=$2}/Height:/{h=$2}END{print x","y","w"x"h}')
    import -window root "$work/resized-$size.png"
    [ "$geo" = "0,0,$((w + step))x$h" ] && alive "$pid" \
      && "$check" lamps "$work/resized-$size.png" 0 0 $((w - 4)) $((h - 8)) >/dev/null \
      && ok "the saver follows the screen to $size (window $geo, lamps to the edges)" \
      || bad "after the screen became $size: window $geo"
  done
}
# shows_question LABEL CHECK WORK: the saver just started runs its question
# file (no File読込Error box) and lights question lamps in green within about
# fifteen seconds (the intro takes about 4.2 s; a short question is soon
# followed by its answer, so the screen is looked at every half second).
shows_question() {
  local label=$1 check=$2 work=$3 n=0
  if wait_window "File読込Error" 4 >/dev/null; then
    bad "$label: the saver refused it"
  elif wait_window "ZADUV Screen" 15 >/dev/null; then
    sleep 4
    for _ in $(seq 20); do
      import -window root "$work/saver-$label.png"
      n=$("$check" count "$work/saver-$label.png" 42FF42)
      [ "${n:-0}" -gt 20 ] && break
      sleep 0.5
    done
    [ "${n:-0}" -gt 20 ] && ok "$label: the saver shows its question ($n lit pixels)" \
      || bad "$label: no lit question lamps"
  else
    bad "$label: no saver window"
  fi
}
