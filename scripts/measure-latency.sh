#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures how velmor answers during a run, in the real window under Xvfb
# with the simulated instrument:
#  - input latency: Alt+F sent with the X test extension until the menu's
#    window is mapped, with no run, during a run at period 1 s and at 0.055 s;
#  - the sampling ticks at period 0.055 s, with an idle window and while the
#    window is kept busy (resizing, a menu, a dialog, zoom drags): the time
#    of each tick's first instrument call, logged by a driver library that
#    forwards to the simulator.
# Not part of CI. Needs: xvfb, xdotool, libx11-dev, libxtst-dev, a C compiler.
#
#   bash scripts/measure-latency.sh [BUILD_DIR] [WORK_DIR]
#   LATENCY_DEVICES=1 bash scripts/measure-latency.sh ...
#
# With LATENCY_DEVICES=1 the window measures with nivral.ini's kind=devices
# against protocol simulators of a Keithley 6487 (meter and DAC) and a
# Numato relay board on pseudo-terminals (latency/instrument_sim.py), each
# reading paced like a 9600 baud line.
# BUILD_DIR holds bin/velmor and bin/libnivral.so (default: build).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
work=${2:-$(mktemp -d /tmp/velmor-latency.XXXXXX)}
mkdir -p "$work"
samples=${LATENCY_SAMPLES:-40}

for tool in Xvfb xdotool cc python3; do
    command -v "$tool" >/dev/null || { echo "measure-latency: $tool is missing" >&2; exit 1; }
done

cc -O2 -o "$work/x_probe" "$here/latency/x_probe.c" -lX11 -lXtst
cc -O2 -shared -fPIC -I"$repo/nivral" -o "$work/libtick_log.so" "$here/latency/tick_log_driver.c" -ldl

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
velmor_pid=
cleanup() {
    [ -n "$velmor_pid" ] && kill "$velmor_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

sim_pid=
if [ "${LATENCY_DEVICES:-0}" = 1 ]; then
    python3 "$here/latency/instrument_sim.py" "$work/sim-ports" &
    sim_pid=$!
    trap 'cleanup; kill "$sim_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [ -s "$work/sim-ports" ] && break; sleep 0.1; done
    read -r meter_tty valves_tty <"$work/sim-ports"
fi

# The nivral.ini of a run: the shipped one, or the simulated devices.
write_ini() {
    if [ -n "$sim_pid" ]; then
        printf '[instrument]\nkind=devices\n[meter]\nport=serial:%s\nprofile=keithley-6487\n[dac]\nport=serial:%s\nprofile=keithley-6487\n[valves]\nport=serial:%s\nprofile=numato-relay\n' \
            "$meter_tty" "$meter_tty" "$valves_tty" >"$1/nivral.ini"
    else
        cp "$repo/nivral/nivral.ini" "$1/"
    fi
}

# Starts velmor in a fresh data directory (its own, so that the recovery
# journal of a velmor killed before does not greet it); sets $win and $ticks.
start_velmor() {
    local name=$1
    local data="$work/$name"
    rm -rf "$data"
    mkdir -p "$data"
    write_ini "$data"
    ticks="$data/ticks.log"
    (cd "$data" && VELMOR_DATA="$data/share" VELMOR_DRIVER="$work/libtick_log.so" TICK_LOG_REAL="$build/bin/libnivral.so" \
        TICK_LOG_FILE="$ticks" NIVRAL_OWNER_FILE="$data/owner" exec "$build/bin/velmor") \
        >"$data/velmor.out" 2>&1 &
    velmor_pid=$!
    win=$(xdotool search --sync --name '^Velmor$' | head -1)
    sleep 1
}

stop_velmor() {
    kill "$velmor_pid" 2>/dev/null || true
    wait "$velmor_pid" 2>/dev/null || true
    velmor_pid=
}

set_period_55ms() {
    "$work/x_probe" "$win" key Alt+r m
    "$work/x_probe" "$win" key Ctrl+a 0 period 0 5 5 Return
}

run() { "$work/x_probe" "$win" key r; }

# A fresh velmor measuring at period $2 ("1" or "0.055"), in the data
# directory $1; the keys are sent again (up to three times) when the run
# has not started, as a key can go astray in the menu bar.
start_run() {
    local name=$1 period=$2 want
    for _ in 1 2 3; do
        start_velmor "$name"
        [ "$period" = 0.055 ] && set_period_55ms
        run
        sleep 2
        want=1
        [ "$period" = 0.055 ] && want=20
        [ "$(wc -l <"$ticks")" -ge "$want" ] && return 0
        stop_velmor
        echo "measure-latency: the run at $period s did not start; again" >&2
    done
    return 1
}

latency_stats() {
    python3 - "$1" "$2" <<'PY'
import statistics, sys
v = sorted(float(x) for x in open(sys.argv[2]) if x.strip())
q = lambda p: v[min(len(v) - 1, int(round(p * (len(v) - 1))))]
print(f"{sys.argv[1]:<34} n={len(v):3d}  median {statistics.median(v):6.1f} ms  "
      f"p90 {q(0.9):6.1f} ms  p99 {q(0.99):6.1f} ms  max {v[-1]:6.1f} ms")
PY
}

interval_stats() {
    python3 - "$1" "$2" <<'PY'
import statistics, sys
t = [int(x) / 1e6 for x in open(sys.argv[2]) if x.strip()]
t = t[2:]  # the run's first ticks settle the timer
d = [b - a for a, b in zip(t, t[1:])]
dev = [x - 55.0 for x in d]
missed = sum(1 for x in d if x > 1.5 * 55.0)
print(f"{sys.argv[1]:<34} n={len(d):4d}  mean {statistics.mean(d):6.2f} ms  "
      f"sd {statistics.pstdev(d):5.2f} ms  p99 |dev| {sorted(abs(x) for x in dev)[int(0.99*(len(d)-1))]:5.2f} ms  "
      f"max |dev| {max(abs(x) for x in dev):5.2f} ms  missed {missed}")
PY
}

echo "velmor: $build/bin/velmor"

start_velmor idle-menu
"$work/x_probe" "$win" menu "$((samples / 2))" >"$work/menu-norun.txt" 2>>"$work/probe.log"
stop_velmor
latency_stats "menu, no run" "$work/menu-norun.txt"

start_run run-1s 1
"$work/x_probe" "$win" menu "$samples" >"$work/menu-1s.txt" 2>>"$work/probe.log"
stop_velmor
latency_stats "menu, run at 1 s" "$work/menu-1s.txt"

start_run run-55ms 0.055
"$work/x_probe" "$win" menu "$samples" >"$work/menu-55ms.txt" 2>>"$work/probe.log"
stop_velmor
latency_stats "menu, run at 0.055 s" "$work/menu-55ms.txt"

start_run ticks-idle 0.055
sleep 15
stop_velmor
interval_stats "ticks at 0.055 s, idle window" "$work/ticks-idle/ticks.log"

start_run ticks-busy 0.055
"$work/x_probe" "$win" busy 20
stop_velmor
interval_stats "ticks at 0.055 s, busy window" "$work/ticks-busy/ticks.log"
if [ -s "$work/probe.log" ]; then cat "$work/probe.log"; fi
