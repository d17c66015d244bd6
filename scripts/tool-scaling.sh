#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmor-tool's batch work against the machine, from bench_tool: `peaks` over
# 1000 and 10000 full runs (16300 samples each) on one thread, 2, 4, ... and all
# cores, as CSV and as JSON, with the process's peak memory, beside reading
# the same files once and reading and decoding them with a plain decoder on
# as many threads in one process; then `info` of a full run and a 16300-point
# virtual-clock `measure`, whole process. Medians of three runs (the machine
# should be otherwise idle). The ratios are the ones the figures are about:
# one thread at most 1.2 times read + plain decode, all cores at most 1.3
# times reading once on as many threads, memory under 40 MiB.
# Not part of CI.
#
#   bash scripts/tool-scaling.sh [BUILD_DIR]      (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
bench="$build/bin/bench_tool"
[ -x "$bench" ] || { echo "tool-scaling: no $bench (build with the benchmarks)" >&2; exit 1; }

command -v python3 >/dev/null || { echo "tool-scaling: python3 is missing" >&2; exit 1; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT
VELMOR_BENCH_SCALING=1 "$bench" --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$results" 2>/dev/null

python3 - "$results" <<'PY'
import json, os, sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        runs[b["run_name"].removesuffix("/real_time")] = b


def ms(name):
    return runs[name]["real_time"] if name in runs else float("nan")


def rss(name):
    return runs.get(name, {}).get("max_rss_MiB", float("nan"))


cores = os.cpu_count()
print("%6s %9s %8s %8s %13s %8s %11s %8s %8s" % ("files", "threads", "CSV ms", "JSON ms",
      "MiB CSV/JSON", "read ms", "read+dec ms", "CSV/r+d", "CSV/read"))
for files in (1000, 10000):
    threads = sorted({int(n.split("/")[2]) for n in runs if n.startswith("BM_ToolPeaks/%d/" % files)},
                     key=lambda t: t or 1 << 30)
    for t in threads:
        peaks = "BM_ToolPeaks/%d/%d/" % (files, t)
        csv, js = ms(peaks + "0"), ms(peaks + "1")
        read, dec = ms("BM_ReadOnly/%d/%d" % (files, t)), ms("BM_ReadAndDecode/%d/%d" % (files, t))
        mem = "%.1f/%.1f" % (rss(peaks + "0"), rss(peaks + "1"))
        label = "all (%d)" % cores if t == 0 else str(t)
        print("%6d %9s %8.1f %8.1f %13s %8.1f %11.1f %8.2f %8.2f"
              % (files, label, csv, js, mem, read, dec, csv / dec, csv / read))
print()
print("info of a full run, whole process: %.2f ms" % ms("BM_ToolInfo"))
print("measure, 16300 points on the virtual clock: %.0f ms"
      % ms("BM_ToolMeasureVirtualClock16300/iterations:5"))
PY
