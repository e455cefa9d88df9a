#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/CMakeLists.txt) and runs each for a bounded time, all at once.
#   fuzz/run.sh [seconds]   seconds per target, 60 unless given
# Each target starts from a copy of its seed corpus in fuzz/corpus/<target>/ (the seeds are
# never modified), with the words of fuzz/<target>.dict when there is one. A crash, a sanitizer report, a leak, an input slower than the per-input
# timeout or one that needs more memory than the limit fails the run; the input is kept
# beside the log. FUZZ_BUILD_DIR (default: build-fuzz) names the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
per_input_timeout=10  # seconds; a slow input is a finding
rss_limit_mb=2048
targets=(rules_reader_fuzz rules_report_fuzz merge_switch_fuzz string_fuzz encoding_check_fuzz
  suppressions_fuzz checker_config_fuzz statistics_document_fuzz model_reader_fuzz)
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

.ci/deps.sh build fuzz
cmake --preset fuzz -B "$build_dir" >/dev/null
cmake --build "$build_dir" --parallel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  # stdout is closed for the target (-close_fd_mask=1): the reader reports parser errors
  # there, once per malformed input.
  "$build_dir/$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout="$per_input_timeout" \
    -rss_limit_mb="$rss_limit_mb" -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" \
    >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
    echo "$target: ${runs:-?} executions, no finding"
  else
    failed=1
    echo "$target: FINDING" >&2
    tail -n 60 "$work/$target/log" >&2
    for finding in "$work/$target/findings"/*; do
      [ -e "$finding" ] || continue
      echo "input ($finding), base64:" >&2
      base64 "$finding" | head -c 4000 >&2
      echo >&2
    done
  fi
done
exit "$failed"
