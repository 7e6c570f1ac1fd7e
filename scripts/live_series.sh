#!/usr/bin/env bash
# Runs the live output tests again and again on the processors given, idle or
# beside two busy loops at the lowest priority pinned to the same processors,
# and tallies how they ended: runs failed, and from each run's closing note
# the takes judged by their recording, explained by the machine and judged
# the program's fault, the tests skipped, and apart from those the planted
# holds judged the program's, as expected, and not. Each run's output is kept in
# OUTDIR/runN.log, one line a run in OUTDIR/summary and the tally in
# OUTDIR/tally; start it in the background and read those as it goes.
# Usage: bash scripts/live_series.sh PROGRAM CPUS RUNS idle|loaded OUTDIR [GTEST_FILTER]
#   e.g. bash scripts/live_series.sh build/live_audio_tests 4,5 30 loaded /tmp/series-loaded
set -uo pipefail

if [[ $# -lt 5 || ! $3 =~ ^[0-9]+$ || ( $4 != idle && $4 != loaded ) ]]; then
  echo "usage: live_series.sh PROGRAM CPUS RUNS idle|loaded OUTDIR [GTEST_FILTER]" >&2
  exit 2
fi
program=$1 cpus=$2 runs=$3 load=$4 out=$5 filter=${6:-LiveOutputTest.*}
if [[ ! -x $program ]]; then
  echo "live_series: $program is not a program" >&2
  exit 2
fi
mkdir -p "$out"
: >"$out/summary"

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
  loops=()
}
trap stop_loops EXIT

export MC_REQUIRE_JACK=1
for ((i = 1; i <= runs; ++i)); do
  if [[ $load == loaded ]]; then
    for _ in 1 2; do
      nice -n 19 taskset -c "$cpus" bash -c 'while :; do :; done' &
      loops+=($!)
    done
  fi
  timeout 900 taskset -c "$cpus" "$program" --gtest_filter="$filter" >"$out/run$i.log" 2>&1
  status=$?
  stop_loops
  failed=$(grep '^\[  FAILED  \] ' "$out/run$i.log" | grep -v ' tests\?, listed below' | sed 's/ (.*//' | sort -u | wc -l)
  note=$(grep -h '^live output takes:' "$out/run$i.log" | tail -1)
  echo "run $i: status $status, $failed tests failed | $note" >>"$out/summary"
done

# The tally of every run's closing note.
awk -v runs="$runs" '
  /status 0,/ { passed++ }
  match($0, /takes: [0-9]+ judged by their recording, [0-9]+ explained by the machine and played again, [0-9]+ judged the program.s fault; [0-9]+ tests skipped/) {
    split(substr($0, RSTART, RLENGTH), w, /[^0-9]+/)
    clean += w[2]; explained += w[3]; late += w[4]; skipped += w[5]
  }
  match($0, /[0-9]+ planted holds? judged the program.s, as expected(, [0-9]+ not)?/) {
    split(substr($0, RSTART, RLENGTH), w, /[^0-9]+/)
    planted += w[1]; missed += w[2]
  }
  END {
    printf "%d runs: %d passed, %d failed; takes judged by their recording %d, explained by the machine %d, " \
           "judged the program'\''s fault %d; tests skipped %d; planted holds judged the program'\''s, as " \
           "expected %d, not %d\n", runs, passed, runs - passed, clean, explained, late, skipped, planted, missed
  }' "$out/summary" | tee "$out/tally"
