#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills runs with kill -9 at random moments and counts what the recovery
# journal gives back: in the real window under Xvfb (R pressed, the
# simulated instrument on real time) and in velmor-tool measure, both at a
# short measurement period. After each kill the journal left behind is
# written as a .vlm file with velmor-tool recover, and its samples are
# counted against the samples the run had stored when it was killed: sample k
# is taken k periods after the run start and stored when its reading ends,
# 80 % of a period later, so a run killed `e` seconds after its start had
# floor(e / period - 0.8) samples. The run start is the moment the journal
# appears (Run begins it), watched in a tight loop.
# Not part of CI. Needs: xvfb, xdotool, python3.
#
#   bash scripts/kill-test.sh [BUILD_DIR] [WORK_DIR]
#
# KILLS (default 100) kills for each of the two; PERIOD (default 0.1 s);
# the kill falls uniformly between KILL_MIN and KILL_MAX seconds after the
# run start (default 1 and 7).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
work=${2:-$(mktemp -d /tmp/velmor-kill.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
kills=${KILLS:-100}
period=${PERIOD:-0.1}
kill_min=${KILL_MIN:-1}
kill_max=${KILL_MAX:-7}
velmor=$build/bin/velmor
tool=$build/bin/velmor-tool

for t in Xvfb xdotool python3; do
    command -v "$t" >/dev/null || { echo "kill-test: $t is missing" >&2; exit 1; }
done

display=:$((70 + RANDOM % 19))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid= window_loop= tool_loop=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    for l in $window_loop $tool_loop; do kill "$l" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
sleep 1

now_ns() { date +%s%N; }
# A random moment in [kill_min, kill_max] seconds, as a sleep argument.
random_moment() {
    python3 -c "import random; print(f'{random.uniform($kill_min, $kill_max):.3f}')"
}
# Waits (spinning) until file $1 exists; false after 20 s.
wait_for_file() {
    local deadline=$((SECONDS + 20))
    until [ -e "$1" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
    done
}
# Waits for the window of process $1 titled exactly $2; prints its id.
window_of() {
    local deadline=$((SECONDS + 20)) w
    while [ "$SECONDS" -lt "$deadline" ]; do
        w=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.05
    done
    return 1
}

# The method with the short period, written once by the window itself
# (Range > Measurement period, then File > Config write).
setup=$work/setup
mkdir -p "$setup"
cp "$repo/nivral/nivral.ini" "$setup/"
(cd "$setup" && NIVRAL_OWNER_FILE="$setup/owner" VELMOR_DATA="$setup/data" exec "$velmor") \
    >"$setup/velmor.out" 2>&1 &
pid=$!
win=$(window_of "$pid" '^Velmor$') || { echo "kill-test: no window" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$win"
xdotool key alt+r
sleep 0.3
xdotool key m
dlg=$(window_of "$pid" '^Measurement period$') || { echo "kill-test: no period dialog" >&2; exit 1; }
xdotool windowfocus --sync "$dlg"
xdotool key ctrl+a
xdotool type "$period"
xdotool key Return
sleep 0.5
xdotool windowfocus --sync "$win"
xdotool key alt+f
sleep 0.3
xdotool key c
wait_for_file "$setup/velmor.ini" || { echo "kill-test: no velmor.ini" >&2; exit 1; }
sleep 0.3
kill "$pid"
wait "$pid" 2>/dev/null || true
config=$("$tool" config "$setup/velmor.ini")
grep '"Period"' <<<"$config" | head -1 | grep -q "${period}" ||
    { echo "kill-test: the period did not reach velmor.ini" >&2; exit 1; }

# One trial: $1 = window|tool, $2 = number. Appends a line to $work/$1.csv:
# elapsed seconds, samples expected, samples recovered.
trial() {
    local kind=$1 n=$2 dir data journal t0 t1 moment out points
    dir=$work/$kind/$n
    data=$dir/data
    mkdir -p "$data"
    if [ "$kind" = window ]; then
        (cd "$setup" && NIVRAL_OWNER_FILE="$dir/owner" VELMOR_DATA="$data" exec "$velmor") \
            >"$dir/velmor.out" 2>&1 &
        pid=$!
            local w
        w=$(window_of "$pid" '^Velmor$') || { echo "$kind $n: no window" >&2; return 1; }
        xdotool windowfocus --sync "$w"
        xdotool key r
    else
        (cd "$setup" && NIVRAL_OWNER_FILE="$dir/owner" VELMOR_DATA="$data" \
            exec "$tool" measure "$dir/run.vlm" --seconds 60) >"$dir/tool.out" 2>&1 &
        pid=$!
        fi
    journal=$data/recovery-$pid.vlj
    if ! wait_for_file "$journal"; then
        echo "$kind $n: no journal appeared" >&2
        kill -9 "$pid" 2>/dev/null || true
        return 1
    fi
    t0=$(now_ns)
    moment=$(random_moment)
    sleep "$moment"
    t1=$(now_ns)
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    if ! out=$("$tool" recover "$journal" "$dir/recovered.vlm" 2>&1); then
        echo "$kind $n: recover failed: $out" >&2
        echo "$(( (t1 - t0) / 1000000 )),fail" >>"$work/$kind.csv"
        return 0
    fi
    points=${out#*: }
    points=${points%% points*}
    python3 - "$t0" "$t1" "$period" "$points" >>"$work/$kind.csv" <<'PY'
import math, sys
t0, t1, period, points = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
elapsed = (t1 - t0) / 1e9
expected = max(0, math.floor(elapsed / period - 0.8))
print(f"{elapsed:.3f},{expected},{points}")
PY
}

loop() {
    local kind=$1 i
    # The process of the trial in progress (pid) goes with an interrupted loop.
    trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null || true' EXIT
    : >"$work/$kind.csv"
    for ((i = 1; i <= kills; i++)); do
        trial "$kind" "$i" || true
    done
}

echo "kill-test: $kills kills each at period $period s, in $work"
loop window &
window_loop=$!
loop tool &
tool_loop=$!
wait "$window_loop" "$tool_loop"

python3 - "$work" "$period" <<'PY'
import statistics, sys
work, period = sys.argv[1], float(sys.argv[2])
for kind in ("window", "tool"):
    rows = [l.strip().split(",") for l in open(f"{work}/{kind}.csv") if l.strip()]
    failed = sum(1 for r in rows if r[1] == "fail")
    lost = [int(r[1]) - int(r[2]) for r in rows if r[1] != "fail"]
    if not lost:
        print(f"{kind:<7} no kills measured")
        continue
    print(f"{kind:<7} kills {len(rows):4d}  unreadable journals {failed}  samples lost per kill: "
          f"median {statistics.median(lost):g} ({statistics.median(lost) * period:.2f} s)  "
          f"max {max(lost)} ({max(lost) * period:.2f} s)  min {min(lost)}")
PY
