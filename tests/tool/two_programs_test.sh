#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmor-tool loads no GUI, printing, plotting or CUPS library; its drawing
# commands are velmor-tool-draw's, built on the drawing layer alone (none of
# the window's ui/ code, so no printing and no CUPS), found beside it in the build tree and in
# lib/<multiarch>/velmor when installed, behind the one command line: both
# programs offer the same commands with the same help.
# Usage: two_programs_test.sh BUILD_DIR
set -euo pipefail
build=$1
bin="$build/bin"
fail() {
  echo "FAIL: $*"
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

gui='Qt6Gui|Qt6Widgets|Qt6PrintSupport|Qt6Svg|Qt6OpenGL|qcustomplot|cups|libGL'
if readelf -d "$bin/velmor-tool" | grep NEEDED | grep -Ei "$gui"; then
  fail "velmor-tool links a GUI library"
fi
if ldd "$bin/velmor-tool" | grep -Ei "$gui"; then
  fail "velmor-tool loads a GUI library"
fi
# Qt Widgets comes with QCustomPlot (the calibration plot is a widget), Qt
# PrintSupport only through it.
# (A sanitized build links every library it names: the compiler's sanitizer
# options turn the linker's as-needed off, so only the product build says.)
if ! readelf -d "$bin/velmor-tool-draw" | grep NEEDED | grep -qE 'lib[at]san' &&
  readelf -d "$bin/velmor-tool-draw" | grep NEEDED | grep -Ei 'cups|Qt6PrintSupport'; then
  fail "velmor-tool-draw links the window's printing"
fi
src=$(cd "$(dirname "$0")/../.." && pwd)
if grep -rnE '#include "[a-z_]+/ui/' "$src/src/tool" "$src/src/drawing"; then
  fail "velmor-tool or the drawing layer includes ui/ code"
fi

"$bin/velmor-tool" --help >"$tmp/text.help"
"$bin/velmor-tool-draw" --help >"$tmp/draw.help"
cmp "$tmp/text.help" "$tmp/draw.help" || fail "the two programs list different commands"
commands=$(sed -n '/^Subcommands:/,$p' "$tmp/text.help" | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "no commands in the help"
for command in $commands; do
  "$bin/velmor-tool" "$command" --help >"$tmp/text.help" 2>&1 || true
  "$bin/velmor-tool-draw" "$command" --help >"$tmp/draw.help" 2>&1 || true
  cmp "$tmp/text.help" "$tmp/draw.help" || fail "velmor-tool $command --help differs"
done

# The drawing commands from the build tree and from an installed copy
# (pdftotext: poppler-utils, a build dependency).
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" NIVRAL_OWNER_FILE="$tmp/owner" VELMOR_DATA="$tmp/data"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VELMOR_DRIVER NIVRAL_INI
printf '1\t0.1\n2\t0.3\n3\t0.2\n' >"$tmp/run.txt"
"$bin/velmor-tool" import "$tmp/run.txt" "$tmp/run.vlm" >/dev/null
DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
ls "$tmp"/root/usr/lib/*/velmor/velmor-tool-draw >/dev/null || fail "velmor-tool-draw is not installed"
[ ! -e "$tmp/root/usr/bin/velmor-tool-draw" ] || fail "velmor-tool-draw is in bin/"
# A short sequence on the simulator's sample selector, for quant --pdf and
# the results page a sequence leaves beside its tables.
printf '[flow]\nsensitivity_ua=0.16\n[samples]\nposition_2=1\nposition_4=3\nposition_6=5\nposition_7=1.6875\n' >"$tmp/nivral.ini"
printf '# unit: mg/L\nfile,name,role,concentration,injections,position\n,S1,standard,1,2,2\n,S3,standard,3,2,4\n,S5,standard,5,2,6\n,Probe,sample,,2,7\n' >"$tmp/s.csv"
for tool in "$bin/velmor-tool" "$tmp/root/usr/bin/velmor-tool"; do
  (cd "$tmp" && "$tool" plot run.vlm g.png && "$tool" plot run.vlm g.svg &&
    "$tool" report run.vlm --pdf r.pdf) || fail "$tool cannot draw"
  [ "$(head -c 4 "$tmp/g.png" | tail -c 3)" = PNG ] || fail "$tool: no PNG"
  grep -q '<svg' "$tmp/g.svg" || fail "$tool: no SVG"
  [ "$(head -c 5 "$tmp/r.pdf")" = %PDF- ] || fail "$tool: no PDF"
  rm -f "$tmp/g.png" "$tmp/g.svg" "$tmp/r.pdf"
  (cd "$tmp" && "$tool" sequence s.csv --virtual-clock >seq.out 2>seq.err &&
    "$tool" quant s.samples.csv --pdf q.pdf >q.out 2>/dev/null) ||
    fail "$tool: no sequence or quant --pdf: $(cat "$tmp/seq.err")"
  cmp -s "$tmp/seq.out" "$tmp/q.out" || fail "$tool: quant --pdf prints other results"
  [ "$(head -c 5 "$tmp/s.results.pdf")" = %PDF- ] || fail "$tool: no s.results.pdf"
  for page in s.results.pdf q.pdf; do
    pdftotext "$tmp/$page" - | grep -q '^Quantitation: s$' || fail "$tool: $page is not the results page"
    pdftotext "$tmp/$page" - | grep -q 'Probe' || fail "$tool: $page has not the sample"
  done
  rm -f "$tmp"/s.vlm "$tmp"/s.samples.csv "$tmp"/s.results.* "$tmp/q.pdf"
  # A usage error of a drawing command is reported as velmor-tool's.
  status=0
  (cd "$tmp" && "$tool" plot run.vlm g.gif) 2>"$tmp/err" || status=$?
  [ "$status" = 2 ] || fail "$tool plot to .gif: status $status"
  grep -q '^velmor-tool: g.gif: the name must end in .pdf, .png or .svg$' "$tmp/err" ||
    fail "$tool plot to .gif: $(cat "$tmp/err")"
done
echo "PASS"
