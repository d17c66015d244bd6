#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program, end to end: `cmake --install` into a DESTDIR, then
# under Xvfb the installed velmor is started from the desktop's way
# (--desktop FILE.vlm), its title must name the file; R measures a few
# seconds, S stops, F3 saves through the real file dialog, and from outside
# velmor-tool must read the saved file with the points of those seconds and
# a screenshot must show the curve's colour inside the plot.
# Usage: installed_program_test.sh BUILD_DIR SCREEN_PROBE
set -euo pipefail
build=$1 probe=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
xvfb_pid= velmor_pid=
cleanup() {
  [ -n "$velmor_pid" ] && kill "$velmor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && "$probe" 0 0 1024 768 0 0 0 "$build/installed_program_test.png" >/dev/null 2>&1 &&
    echo "(the screen is in $build/installed_program_test.png)"
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$tmp/root/usr/bin"
[ -x "$bin/velmor" ] && [ -x "$bin/velmor-tool" ] || fail "the programs are not installed in bin/"
ls "$tmp"/root/usr/lib/*/velmor/libnivral.so >/dev/null || fail "no driver library in lib/<multiarch>/velmor"
ls "$tmp"/root/usr/lib/*/velmor/velmor-tool-draw >/dev/null || fail "no velmor-tool-draw in lib/<multiarch>/velmor"

# Everything the program writes stays in $tmp.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_RUNTIME_DIR="$tmp/run" NIVRAL_OWNER_FILE="$tmp/owner" VELMOR_DATA="$tmp/data"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VELMOR_DRIVER NIVRAL_INI QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# In a sanitizer build the leak checker would turn the libraries' leaks at
# exit into a failed exit status; leaks are not what this test looks at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# An empty measuring-data file: whatever the plot shows later is the new run.
printf '# no samples\n' >"$tmp/empty.txt"
"$bin/velmor-tool" import "$tmp/empty.txt" "$tmp/input.vlm"
# The installed velmor-tool draws through the installed velmor-tool-draw.
"$bin/velmor-tool" plot "$tmp/input.vlm" "$tmp/input.png" || fail "the installed velmor-tool cannot draw"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>"$tmp/xvfb.log" & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display <&3 || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$display"

(cd "$tmp" && exec "$bin/velmor" --desktop input.vlm) >"$tmp/velmor.log" 2>&1 &
velmor_pid=$!
wait_for 20 xdotool search --name '^Velmor - \[input\.vlm\]$' ||
  fail "no window titled with the file: $(xdotool search --name Velmor getwindowname %@ 2>&1) $(cat "$tmp/velmor.log")"
window=$(xdotool search --name '^Velmor - \[input\.vlm\]$' | head -1)
[ -f "$tmp/data/nivral.ini" ] || fail "--desktop did not put nivral.ini into the data directory"
[ "$("$bin/velmor-tool" info "$tmp/input.vlm" | sed -n 's/^Samples: *//p')" = 0 ] || fail "input not empty"

eval "$(xdotool getwindowgeometry --shell "$window")"
# The plot: right of the current labels, above the time labels, in the lower
# part of the window; the curve is drawn in the default line colour, red.
plot_red() { "$probe" $((X + 72)) $((Y + HEIGHT / 3)) $((WIDTH - 74)) $((HEIGHT * 2 / 3 - 27)) 255 0 0 "$@"; }
[ "$(plot_red)" = 0 ] || fail "red in the plot before the run"
xdotool windowfocus --sync "$window"
start=$(date +%s%N)
xdotool key r
sleep 5
xdotool key s
stop=$(date +%s%N)
wait_for 5 xdotool search --name '^Velmor$' || fail "a run did not make the data untitled"

# F3 on untitled data opens Save as: the real dialog, a second window.
xdotool key F3
dialog_up() { [ "$(xdotool search --onlyvisible --pid "$velmor_pid" | grep -vc "^$window\$")" -ge 1 ]; }
wait_for 10 dialog_up || fail "no save dialog"
dialog=$(xdotool search --onlyvisible --pid "$velmor_pid" | grep -v "^$window\$" | tail -1)
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 5 "$tmp/saved.vlm"
xdotool key Return
wait_for 10 xdotool search --name '^Velmor - \[saved\.vlm\]$' || fail "the window is not titled with the saved file"

info=$("$bin/velmor-tool" info "$tmp/saved.vlm") || fail "velmor-tool cannot read the saved file"
points=$(sed -n 's/^Samples: *//p' <<<"$info")
period=$(sed -n 's/^Period: *\([0-9.]*\) s$/\1/p' <<<"$info")
# One sample per period of the run (the keys take a moment to arrive).
expected=$(awk -v ns=$((stop - start)) -v p="$period" 'BEGIN { printf "%d", ns / 1e9 / p }')
echo "saved $points points in $(((stop - start) / 1000000)) ms at a period of $period s"
[ "$points" -ge $((expected - 2)) ] && [ "$points" -le $((expected + 1)) ] ||
  fail "saved $points points, expected about $expected"

red=$(plot_red "$build/installed_program_plot.png")
echo "curve pixels in the plot: $red"
[ "$red" -ge 5 ] || fail "the curve's colour is not in the plot"

# Ctrl+Q ends the program (the data are saved: no question).
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
wait_for 10 sh -c "! kill -0 $velmor_pid" || fail "Ctrl+Q did not end the program"
wait "$velmor_pid" || fail "velmor ended with status $?: $(cat "$tmp/velmor.log")"
velmor_pid=
grep -qx "$tmp/saved.vlm" "$XDG_CONFIG_HOME/velmor/recent-files" || fail "the saved file is not among the recent files"
echo "PASS"
