#!/usr/bin/env bash
# Checks the packages scripts/package makes, as a user gets them: the Debian
# package with lintian, its metadata and contents, then installed into a
# throw-away root and run from there (the saver as XScreenSaver starts it,
# with the options of XScreenSaver's settings page, in Xvfb; dovorez-kxd on
# the installed sample; both manual pages); and the Windows zip's contents.
# usage: check_packages.sh DEB ZIP
set -u
source "$(dirname "$0")/../e2e/lib.sh"
DEB=$(realpath "$1")
ZIP=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-package.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  [ -n "${XVFB:-}" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# check DESCRIPTION COMMAND...: passes when the command succeeds
check() {
  local what=$1
  shift
  if "$@" >>"$WORK/log" 2>&1; then ok "$what"; else bad "$what"; fi
}
# count_colour PNG RRGGBB: how many pixels have exactly that colour
count_colour() {
  convert "$1" -fill white -opaque "#$2" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:
}

# ---- the Debian package: metadata ----
field() { dpkg-deb -f "$DEB" "$1"; }
version=$(field Version)
[ "$(field Package)" = dovorez ] && [ "$(basename "$DEB")" = "dovorez_${version}_amd64.deb" ] \
  && ok "named dovorez_${version}_amd64.deb" || bad "package name $(basename "$DEB") for version $version"
depends=$(field Depends)
missing=""
for lib in libc6 libstdc++6 libx11-6 libxext6 libxrandr2 libgtk-3-0 libfreetype6 libfontconfig1; do
  [[ "$depends" == *"$lib"* ]] || missing+=" $lib"
done
[ -z "$missing" ] && ok "dpkg-shlibdeps found the libraries ($depends)" || bad "Depends lacks$missing: $depends"
[[ "$depends" == *fonts-japanese-gothic* ]] && ok "depends on a Japanese Gothic font" || bad "no Japanese font in Depends"
[[ "$(field Suggests)" == *xscreensaver* && "$depends" != *xscreensaver* ]] \
  && ok "XScreenSaver is suggested, not required" || bad "Suggests: $(field Suggests); Depends: $depends"
[[ "$(field Suggests)" == *swayidle* && "$depends" != *swayidle* ]] \
  && ok "swayidle is suggested, not required" || bad "Suggests: $(field Suggests); Depends: $depends"

# ---- lintian ----
lintian --fail-on error --display-level ">=warning" "$DEB" >"$WORK/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$WORK/lintian.log"
[ $status -eq 0 ] && ! grep -q '^E:' "$WORK/lintian.log" && ok "lintian reports no errors" || bad "lintian errors"

# ---- installed into a throw-away root ----
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
U=$ROOT/usr
missing=""
for f in bin/dovorez bin/dovorez-kxd share/dovorez/quiz.kxd share/dovorez/quiz.tsv \
  share/man/man6/dovorez.6.gz share/man/man1/dovorez-kxd.1.gz share/xscreensaver/config/dovorez.xml \
  share/applications/dovorez-settings.desktop share/applications/screensavers/dovorez.desktop \
  share/doc/dovorez/copyright share/doc/dovorez/changelog.gz; do
  [ -s "$U/$f" ] || missing+=" $f"
done
[ -z "$missing" ] && ok "installs the programs, sample, pages, XScreenSaver and desktop entries" \
  || bad "not installed:$missing"
[ "$(readlink "$U/libexec/xscreensaver/dovorez")" = ../../bin/dovorez ] && [ -x "$U/libexec/xscreensaver/dovorez" ] \
  && ok "the hack link /usr/libexec/xscreensaver/dovorez leads to /usr/bin/dovorez" || bad "hack link"
sizes=""
for s in 16 22 24 32 48 64 128 256; do
  sizes+="$(identify -format '%wx%h ' "$U/share/icons/hicolor/${s}x$s/apps/dovorez.png" 2>/dev/null)"
done
[ "$sizes" = "16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 " ] \
  && ok "hicolor icons 16 to 256 pixels" || bad "icons: $sizes"
unstripped=""
for b in dovorez dovorez-kxd; do
  readelf -S "$U/bin/$b" | grep -q '\.symtab\|\.debug_' && unstripped+=" $b"
done
[ -z "$unstripped" ] && ok "the binaries are stripped" || bad "not stripped:$unstripped"
[ "$(zcat "$U/share/doc/dovorez/changelog.gz" | head -1 | sed 's/.*(\(.*\)).*/\1/')" = "$version" ] \
  && ok "the changelog's last entry is version $version" || bad "changelog version is not $version"

# Desktop entries: both valid; the screen-saver one as MATE's screen saver
# reads it (category Screensaver, a command that runs the hack).
check "desktop-file-validate passes both entries" desktop-file-validate \
  "$U/share/applications/dovorez-settings.desktop" "$U/share/applications/screensavers/dovorez.desktop"
saver_entry=$U/share/applications/screensavers/dovorez.desktop
grep -qx 'Categories=Screensaver;' "$saver_entry" && grep -qx 'Exec=dovorez --root' "$saver_entry" \
  && grep -qx 'Name=DO Vorez' "$saver_entry" && ok "screen-saver entry: DO Vorez, Screensaver, dovorez --root" \
  || bad "screen-saver entry"
main=$(sed -n 's/^Categories=//p' "$U/share/applications/dovorez-settings.desktop" | tr ';' '\n' \
  | grep -cx 'AudioVideo\|Audio\|Video\|Development\|Education\|Game\|Graphics\|Network\|Office\|Science\|Settings\|System\|Utility')
[ "$main" = 1 ] && ok "the settings entry has one main category" || bad "settings entry: $main main categories"

# Manual pages: both render without a warning and say what a user needs.
for page in man6/dovorez.6.gz man1/dovorez-kxd.1.gz; do
  man --warnings -E UTF-8 -l "$U/share/man/$page" >"$WORK/page.txt" 2>"$WORK/page.err" </dev/null
  if [ -s "$WORK/page.txt" ] && [ ! -s "$WORK/page.err" ]; then ok "man -l $page"; else
    bad "man -l $page: $(cat "$WORK/page.err")"
  fi
done
MANWIDTH=200 man -l "$U/share/man/man6/dovorez.6.gz" 2>/dev/null >"$WORK/dovorez.6.txt"
missing=""
for text in /usr/share/dovorez/quiz.kxd '"DO Vorez"  dovorez --root \n\' programs: --que-color --speed --font-size \
  /usr/share/applications/screensavers settings.ini dovorez-kxd; do
  grep -qF -- "$text" "$WORK/dovorez.6.txt" || missing+=" [$text]"
done
[ -z "$missing" ] && ok "dovorez(6) names the sample, the programs: line, the options and the files" \
  || bad "dovorez(6) lacks$missing"

# The installed programs themselves.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$HOME"
out=$("$U/bin/dovorez-kxd" check "$U/share/dovorez/quiz.kxd" 2>&1)
[ $? -eq 0 ] && [[ "$out" == *"101 records"* ]] && ok "dovorez-kxd check of the installed sample: $out" \
  || bad "dovorez-kxd check: $out"
[ "$("$U/bin/dovorez-kxd" --version)" = "dovorez-kxd (DO Vorez) $version" ] \
  && ok "dovorez-kxd --version" || bad "dovorez-kxd --version: $("$U/bin/dovorez-kxd" --version 2>&1)"
out=$("$U/bin/dovorez-kxd" pack --help 2>&1)
[ $? -eq 0 ] && [[ "$out" == *--question-column* ]] && ok "dovorez-kxd pack --help" || bad "pack --help: $out"
[ "$(DISPLAY= "$U/bin/dovorez" --version)" = "dovorez (DO Vorez) $version" ] \
  && ok "dovorez --version (no display needed)" || bad "dovorez --version"
out=$(DISPLAY= "$U/bin/dovorez" --help 2>&1)
[ $? -eq 0 ] && [[ "$out" == *"--que-color"* && "$out" == *"$XDG_CONFIG_HOME/DOVorez/settings.ini"* ]] \
  && ok "dovorez --help: modes, options and where settings live" || bad "dovorez --help: $out"

# ---- the installed saver in Xvfb, started as XScreenSaver starts it ----
export DISPLAY=":$(free_display 150)"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -dpi 120 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# Every choice XScreenSaver's settings page can pass is one the program takes.
xml=$U/share/xscreensaver/config/dovorez.xml
args=$(sed -n 's/.*arg-set="\([^"]*\)".*/\1/p' "$xml")
n=0
refused=""
while read -r a; do
  # shellcheck disable=SC2086  # each arg-set is an option and its value
  # A refused value is named on stderr with its option ("/x" itself only
  # gets the note that there is nothing to do).
  "$U/bin/dovorez" $a /x >"$WORK/opt.out" 2>&1 && ! grep -qF -- "${a%% *}" "$WORK/opt.out" || refused+=" [$a]"
  n=$((n + 1))
done <<<"$args"
for a in "--file %" "--font %"; do grep -qF "arg=\"$a\"" "$xml" || refused+=" [no $a]"; done
[ "$n" -ge 14 ] && [ -z "$refused" ] && ok "all $n choices of XScreenSaver's settings page are taken" \
  || bad "options refused or missing:$refused ($n choices)"
out=$("$U/bin/dovorez" --speed warp /x 2>&1)
[[ "$out" == *"--speed"*"warp"* ]] && ok "a bad option value is named: $out" || bad "bad value said: $out"

# The saver with the installed sample in blue, over a stored setting of green
# that must stay as it is.
mkdir -p "$XDG_CONFIG_HOME/DOVorez"
printf '[Option]\nQue Color=0\nScrollSpd=2\n' >"$XDG_CONFIG_HOME/DOVorez/settings.ini"
cp "$XDG_CONFIG_HOME/DOVorez/settings.ini" "$WORK/settings.before"
"$U/libexec/xscreensaver/dovorez" --root --file "$U/share/dovorez/quiz.kxd" --que-color blue --speed fast \
  >"$WORK/saver.log" 2>&1 &
saver=$!
pids+=("$saver")
sleep 9  # the intro, then the first question
import -window root "$WORK/saver.png"
cp "$WORK/saver.png" "$(dirname "$DEB")/installed-saver.png" && echo "screenshot: $(dirname "$DEB")/installed-saver.png"
blue=$(count_colour "$WORK/saver.png" 6384FF)
green=$(count_colour "$WORK/saver.png" 42FF42)
alive "$saver" && [ "${blue:-0}" -gt 20 ] && [ "${green:-1}" -eq 0 ] \
  && ok "the installed hack shows the sample's questions in blue lamps ($blue highlight pixels)" \
  || bad "installed hack: alive=$(alive "$saver" && echo yes), blue=$blue, green=$green; $(cat "$WORK/saver.log")"
kill "$saver"
wait_exit "$saver" 2000 && ok "SIGTERM ends the hack" || bad "hack outlived SIGTERM"
cmp -s "$XDG_CONFIG_HOME/DOVorez/settings.ini" "$WORK/settings.before" \
  && ok "the options left the settings file as it was" || bad "the settings file changed"

# ---- the Windows zip ----
top=$(basename "$ZIP" .zip)
[[ "$top" == "dovorez-$version-windows-x64" ]] && ok "zip named $top.zip" || bad "zip name $top"
listing=$(unzip -Z1 "$ZIP" | sort | tr '\n' ' ')
expected="$top/README.txt $top/dovorez-kxd.exe $top/dovorez.scr $top/quiz.kxd $top/quiz.tsv "
[ "$listing" = "$expected" ] && ok "zip holds dovorez.scr, dovorez-kxd.exe, the sample and README.txt" \
  || bad "zip holds: $listing"
mkdir -p "$WORK/zip"
unzip -q "$ZIP" -d "$WORK/zip"
Z=$WORK/zip/$top
cmp -s "$Z/quiz.kxd" "$U/share/dovorez/quiz.kxd" && ok "the zip's sample is the Debian package's" || bad "samples differ"
readme=$Z/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] && ! grep -qv $'\r$' "$readme" \
  && grep -q 'インストール' "$readme" && grep -q 'Installing' "$readme" && grep -q 'dovorez-kxd pack' "$readme" \
  && ok "README.txt: UTF-8 with BOM and CR LF, Japanese and English, installing and question files" \
  || bad "README.txt"
for exe in dovorez.scr dovorez-kxd.exe; do
  x86_64-w64-mingw32-objdump -f "$Z/$exe" | grep -q 'pei-x86-64' && ok "$exe is a 64-bit Windows program" \
    || bad "$exe format"
  x86_64-w64-mingw32-objdump -t "$Z/$exe" 2>&1 | grep -q '^\[' && bad "$exe has a symbol table" || ok "$exe is stripped"
done
x86_64-w64-mingw32-windres -i "$Z/dovorez.scr" -O rc -o "$WORK/scr.rc" 2>>"$WORK/log"
grep -A3 '^STRINGTABLE' "$WORK/scr.rc" | grep -q '^ *1, "DO Vorez"$' \
  && ok "string 1, the name Windows' screen-saver list shows, is DO Vorez" || bad "string 1 is not DO Vorez"
# The icon group: "width height colours pad", planes, bits per pixel (a width of 0 is 256).
group=$(sed -n '/RT_GROUP_ICON/,/^END/p' "$WORK/scr.rc")
big=$(grep -c '"\\000\\000\\000\\000", 1, 32,' <<<"$group")
deep=$(grep -c ', 1, 32,' <<<"$group")
sixteen=$(grep -c ', 1, 4,' <<<"$group")
[ "$big" = 1 ] && [ "$deep" -ge 4 ] && [ "$sixteen" -ge 3 ] \
  && ok "the icon: a 256-px image, $deep 32-bit images in all, $sixteen of 16 colours" \
  || bad "icon images: 256 px $big, 32-bit $deep, 16 colours $sixteen"

echo "package checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
