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
