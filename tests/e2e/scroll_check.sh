#!/usr/bin/env bash
# The real full-screen window's screen against the plain algorithm's, pixel
# for pixel over thousands of ticks (see scroll_check.cpp): at 1920x1080 and
# at a size that is no multiple of 10, at every speed, in Xvfb; a program
# ending in .exe runs under Wine in a throw-away prefix.
# usage: scroll_check.sh SCROLL_CHECK QUESTION_FILE
set -u
source "$(dirname "$0")/lib.sh"
CHECK=$1
QUIZ=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-scroll.XXXXXX")
wine=""  # set for the Windows program, which runs under Wine
cleanup() {
  [ -n "$wine" ] && wineserver -k >/dev/null 2>&1
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
run=("$CHECK")
case $CHECK in
  *.exe)
    export WINEPREFIX=$WORK/prefix WINEDEBUG=-all
    run=(wine "$CHECK")
    wine=yes
    ;;
esac
for size in 1920x1080 1283x727; do
  start_xvfb 180 "$size" 96
  if [ -n "$wine" ]; then
    wineboot -i >/dev/null 2>&1
    quiz=$(winepath -w "$QUIZ" 2>/dev/null)
  else
    quiz=$QUIZ
  fi
  for speed in 0 1 2; do
    out=$(timeout 200 "${run[@]}" "$quiz" "${size%x*}" "${size#*x}" "$speed" 2000 2>"$WORK/err.log")
    rc=$?
    out=${out//$'\r'/}
    if [ $rc -eq 0 ] && [ "${out#PASS}" != "$out" ]; then ok "${out#PASS: }"; else bad "${out#FAIL: } (exit $rc) $(head -c 300 "$WORK/err.log")"; fi
  done
  [ -n "$wine" ] && wineserver -k >/dev/null 2>&1
  stop_xvfb
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
