#!/usr/bin/env bash
# Runs every fuzz target of a build for SECONDS each, JOBS at a time, on its corpus (which grows),
# and prints one line per target: executions, corpus size, and whether it found a fault.
# Crashing inputs are kept as BUILD/fuzz-crashes/<target>/crash-*; the report goes to
# BUILD/fuzz-report.txt.
#   fuzz/run.sh BUILD SECONDS [JOBS]
set -uo pipefail
build="$1" seconds="$2" jobs="${3:-1}"
targets=$(cat "$build/fuzz-targets.txt")
mkdir -p "$build/fuzz-logs" "$build/fuzz-crashes"
run_one() {
  local build="$1" seconds="$2" t="$3"
  mkdir -p "$build/fuzz-crashes/$t"
  local opts=""
  [ "$t" = level_snapshot ] && opts="detect_leaks=0"
  # The whole big records once each, as they are (libFuzzer runs files given by name whole).
  local whole=("$build/fuzz-corpus-whole/$t"/*)
  if [ -e "${whole[0]}" ] && ! ASAN_OPTIONS="$opts" "$build/fuzz_$t" -timeout=120 \
      -rss_limit_mb=4096 "${whole[@]}" >"$build/fuzz-logs/$t.whole.log" 2>&1; then
    printf '%-18s FAULT in a whole seed (see %s)\n' "$t" "$build/fuzz-logs/$t.whole.log"
    return 1
  fi
  ASAN_OPTIONS="$opts" "$build/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t/" "$build/fuzz-corpus/$t" \
    >"$build/fuzz-logs/$t.log" 2>&1
  local rc=$?
  local execs units
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$t.log" | grep -o '[0-9]*$' | tail -1)
  units=$(ls "$build/fuzz-corpus/$t" | wc -l)
  printf '%-18s %12s executions  %6s corpus files  %s\n' "$t" "${execs:-?}" "$units" \
    "$([ $rc -eq 0 ] && echo ok || echo "FAULT (see $build/fuzz-logs/$t.log)")"
  return $rc
}
export -f run_one
start=$(date -u +%FT%TZ)
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$seconds" {} \
  | sort | tee "$build/fuzz-report.new"
status=${PIPESTATUS[1]}
{ echo "fuzz run started $start, $seconds s per target, $jobs at a time"; cat "$build/fuzz-report.new"; } \
  >"$build/fuzz-report.txt"
rm -f "$build/fuzz-report.new"
exit "$status"
