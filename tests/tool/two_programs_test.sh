#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmor-tool loads no GUI, printing, plotting or CUPS library; its drawing
# commands are velmor-tool-draw's, found beside it in the build tree and in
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

# The drawing commands from the build tree and from an installed copy.
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" NIVRAL_OWNER_FILE="$tmp/owner" VELMOR_DATA="$tmp/data"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VELMOR_DRIVER NIVRAL_INI
printf '1\t0.1\n2\t0.3\n3\t0.2\n' >"$tmp/run.txt"
"$bin/velmor-tool" import "$tmp/run.txt" "$tmp/run.vlm" >/dev/null
DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
ls "$tmp"/root/usr/lib/*/velmor/velmor-tool-draw >/dev/null || fail "velmor-tool-draw is not installed"
[ ! -e "$tmp/root/usr/bin/velmor-tool-draw" ] || fail "velmor-tool-draw is in bin/"
for tool in "$bin/velmor-tool" "$tmp/root/usr/bin/velmor-tool"; do
  (cd "$tmp" && "$tool" plot run.vlm g.png && "$tool" plot run.vlm g.svg &&
    "$tool" report run.vlm --pdf r.pdf) || fail "$tool cannot draw"
  [ "$(head -c 4 "$tmp/g.png" | tail -c 3)" = PNG ] || fail "$tool: no PNG"
  grep -q '<svg' "$tmp/g.svg" || fail "$tool: no SVG"
  [ "$(head -c 5 "$tmp/r.pdf")" = %PDF- ] || fail "$tool: no PDF"
  rm -f "$tmp/g.png" "$tmp/g.svg" "$tmp/r.pdf"
  # A usage error of a drawing command is reported as velmor-tool's.
  status=0
  (cd "$tmp" && "$tool" plot run.vlm g.gif) 2>"$tmp/err" || status=$?
  [ "$status" = 2 ] || fail "$tool plot to .gif: status $status"
  grep -q '^velmor-tool: g.gif: the name must end in .pdf, .png or .svg$' "$tmp/err" ||
    fail "$tool plot to .gif: $(cat "$tmp/err")"
done
echo "PASS"
