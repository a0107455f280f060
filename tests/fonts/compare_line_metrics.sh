#!/usr/bin/env bash
# The sign's line boxes through GDI (the Windows build under Wine) and through
# FreeType (the Linux build), for the same font files: every line of the two
# measurements must be the same. The Wine prefix maps the Windows faces'
# names to the IPA files, as fontconfig does on Linux.
# usage: compare_line_metrics.sh WINDOWS_LINE_METRICS.exe LINUX_LINE_METRICS
set -u
win=$1 linux=$2
if [ ! -x "$linux" ]; then echo "the Linux build has no $linux (build the line_metrics target there)"; exit 1; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-fonts.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ 明朝"="IPAMincho"\r\n"ＭＳ ゴシック"="IPAGothic"\r\n' |
  iconv -f UTF-8 -t UTF-16 >"$work/fonts.reg"
wine regedit /S "$work/fonts.reg" >/dev/null 2>&1
wine "$win" | tr -d '\r' >"$work/gdi.txt"
"$linux" >"$work/freetype.txt"
lines=$(wc -l <"$work/gdi.txt")
if [ "$lines" -lt 90 ]; then
  echo "GDI measured only $lines lines:"
  cat "$work/gdi.txt"
  exit 1
fi
if ! diff -u --label GDI --label FreeType "$work/gdi.txt" "$work/freetype.txt"; then
  echo "the line boxes differ (lines above: - GDI under Wine, + FreeType)"
  exit 1
fi
echo "GDI and FreeType agree on all $lines lines:"
cat "$work/gdi.txt"
