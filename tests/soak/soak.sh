#!/usr/bin/env bash
# Soak runs: the saver left running in Xvfb while its resident memory and open
# file descriptors are sampled. Targets: after the first minute memory grows by
# less than 1 MB, and descriptors do not grow.
# usage: soak.sh SECONDS KIND:PROGRAM [KIND:PROGRAM...]
#   KIND screen   PROGRAM is the Linux dovorez, run as /s on a 3840x2160 screen
#   KIND preview  PROGRAM is the Linux dovorez, run as /p in a host window (needs x11_host beside it)
#   KIND wine     PROGRAM is dovorez.scr, run as /s under Wine on a 3840x2160 screen
# Every kind runs at the same time, each on its own X server. Prints a line of
# figures per kind; exits non-zero when a target is missed.
set -u
source "$(dirname "$0")/../e2e/lib.sh"
seconds=$1
shift
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-soak.XXXXXX")
cleanup() {
  for job in $(jobs -p); do kill "$job" 2>/dev/null; done
  wait
  rm -rf "$WORK"
}
trap cleanup EXIT
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"

rss_kb() { awk '/^VmRSS:/{print $2}' "/proc/$1/status" 2>/dev/null; }
fds() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }

run_kind() {
  local kind=$1 prog=$2 base=$3 display pid host
  # This runs in a subshell of its own: it ends what it started.
  local mine=()
  trap 'kill "${mine[@]}" 2>/dev/null; [ "$kind" = wine ] && wineserver -k >/dev/null 2>&1' EXIT
  display=":$(free_display "$base")"
  Xvfb "$display" -screen 0 "$( [ "$kind" = preview ] && echo 1024x768x24 || echo 3840x2160x24 )" \
    -nolisten tcp >/dev/null 2>&1 &
  mine+=($!)
  for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  case $kind in
    screen) DISPLAY=$display "$prog" /s >"$WORK/$kind.log" 2>&1 & pid=$! ;;
    preview)
      coproc HOST { DISPLAY=$display exec "$(dirname "$prog")/x11_host" 152 112; }
      read -r host <&"${HOST[0]}"
      mine+=("$HOST_PID")
      DISPLAY=$display "$prog" /p "$host" >"$WORK/$kind.log" 2>&1 & pid=$! ;;
    wine)
      export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
      DISPLAY=$display wineboot -i >/dev/null 2>&1
      DISPLAY=$display wine "$prog" /s >"$WORK/$kind.log" 2>&1 & pid=$! ;;
  esac
  mine+=("$pid")
  local t=0 first_minute="" rss0="" fd0="" rss fd maxrss=0 maxfd=0 ok=1
  while [ $t -lt "$seconds" ]; do
    sleep 5
    t=$((t + 5))
    rss=$(rss_kb "$pid")
    fd=$(fds "$pid")
    [ -z "$rss" ] && { echo "$kind: the program ended after ${t}s"; cat "$WORK/$kind.log"; return 1; }
    [ -z "$rss0" ] && { rss0=$rss; fd0=$fd; }
    [ $t -eq 60 ] && first_minute=$rss
    [ "$rss" -gt $maxrss ] && maxrss=$rss
    [ "$fd" -gt $maxfd ] && maxfd=$fd
    echo "$t,$rss,$fd" >>"$WORK/$kind.csv"
  done
  first_minute=${first_minute:-$rss0}
  local growth=$((rss - first_minute))
  echo "$kind: ${seconds}s, resident ${rss0} kB at 5 s, ${first_minute} kB at 60 s, ${rss} kB at the end" \
       "(growth after the first minute ${growth} kB, peak ${maxrss} kB); descriptors ${fd0} -> ${fd} (peak ${maxfd})"
  [ $growth -lt 1024 ] || { echo "$kind: memory grew by ${growth} kB"; ok=0; }
  [ "$fd" -le "$fd0" ] && [ $maxfd -le "$fd0" ] || { echo "$kind: descriptors grew"; ok=0; }
  [ $ok -eq 1 ]
}

status=0
base=200
for kind_prog in "$@"; do
  run_kind "${kind_prog%%:*}" "${kind_prog#*:}" $base >"$WORK/${kind_prog%%:*}.result" 2>&1 &
  base=$((base + 50))
  sleep 1
done
for job in $(jobs -p); do wait "$job" || status=1; done
cat "$WORK"/*.result
[ $status -eq 0 ] && echo "soak: all targets met" || echo "soak: a target was missed"
exit $status
