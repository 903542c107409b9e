#!/usr/bin/env bash
# The long reliability run (docs/reliability.md): random hands on every level, sudden death,
# then every fuzz target. Prints the figures and keeps them in TESTBUILD/soak-report.txt.
#   tools/soak.sh TESTBUILD FUZZBUILD EVENTS KILLS FUZZ_SECONDS JOBS
set -uo pipefail
testbuild="$1" fuzzbuild="$2" events="$3" kills="$4" fuzzseconds="$5" jobs="$6"
report="$testbuild/soak-report.txt"
status=0
{
  echo "soak run started $(date -u +%FT%TZ) on $(nproc) cores"
  levels=$(cd content/Scenes && ls Level*.jsonc | sed 's/\.jsonc$//')
  # Levels run side by side, each with its own seed and data folder.
  printf '%s\n' $levels | xargs -P "$jobs" -I{} "$testbuild/papershards_soak" --scene {} \
    --events "$events" --seed 20 || status=1
  "$testbuild/papershards_sudden_death" --trials "$kills" --seed 20 || status=1
  fuzz/run.sh "$fuzzbuild" "$fuzzseconds" "$jobs" || status=1
  echo "soak run ended $(date -u +%FT%TZ): $([ $status -eq 0 ] && echo 'no fault' || echo 'FAULTS')"
  exit $status
} 2>&1 | tee "$report"
exit "${PIPESTATUS[0]}"
