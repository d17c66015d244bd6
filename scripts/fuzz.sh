#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (fuzz preset, clang) and runs each one for
# FUZZ_SECONDS (default 25) from its seed corpus with its dictionary. Any
# crash, sanitizer report, leak or hang fails the script; the input that
# caused it is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-25}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake --preset fuzz "${launcher[@]}" >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
findings=build-fuzz/findings
rm -rf "$findings" build-fuzz/work
mkdir -p "$findings"
targets=(data_file config_record texts import nivral_ini journal andi csv_import profile)
# The targets run side by side (one process each), so the whole run takes
# about FUZZ_SECONDS however many targets there are.
declare -A pid
for target in "${targets[@]}"; do
  work=build-fuzz/work/$target  # new inputs go here; the seeds in the repository stay as they are
  mkdir -p "$work"
  echo "== fuzz_$target for ${seconds} s"
  build-fuzz/bin/fuzz_$target "$work" "fuzz/corpus/$target" \
    -dict="fuzz/dict/$target.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/${target}-" -print_final_stats=1 \
    >"build-fuzz/fuzz_$target.log" 2>&1 &
  pid[$target]=$!
done
failed=()
for target in "${targets[@]}"; do
  if ! wait "${pid[$target]}"; then
    failed+=("$target")
    tail -n 60 "build-fuzz/fuzz_$target.log"
  fi
  echo "== fuzz_$target: $(grep -E "^stat::number_of_executed_units" "build-fuzz/fuzz_$target.log" || echo "no statistics")"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $findings)"
  exit 1
fi
echo "fuzzing: no findings"
