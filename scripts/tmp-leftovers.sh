#!/usr/bin/env bash
# What a test run left in the temporary folder.
#   tmp-leftovers.sh check
# names each entry of the run MC_RUN_ID names (scripts/run-id.sh) whose test
# process has ended, removes it, and fails when there was one.
# The tests name what they make there "mc-<what>-<run id>-<process id>..." or
# "mc-<what>.<run id>.<process id>..."; an entry of another run (another test
# command on the same machine, or one before) is not this run's to judge, and
# is left alone, as is one whose process still runs and one of a name that
# tells no run.
# MC_TMP_ROOT stands for /tmp (the script's own test).
set -euo pipefail
root=${MC_TMP_ROOT:-/tmp}

case ${1:-} in
  check)
    run=${MC_RUN_ID:-}
    if [[ ! $run =~ ^r[0-9]{1,10}t[0-9]{1,12}$ ]]; then
      echo "tmp-leftovers.sh: MC_RUN_ID must hold the run's id (rNtS), not '$run'" >&2
      exit 2
    fi
    left=()
    for entry in "$root"/mc-*; do
      [ -e "$entry" ] || [ -L "$entry" ] || continue
      name=${entry##*/}
      [[ $name =~ ^mc-[a-z-]*[a-z][.-]$run[.-]([0-9]+) ]] || continue
      [ -d "/proc/${BASH_REMATCH[1]}" ] && continue
      left+=("$name")
    done
    [ ${#left[@]} -eq 0 ] && exit 0
    echo "== the tests of run $run left these in $root; removing them =="
    for name in "${left[@]}"; do
      echo "$root/$name"
      rm -rf -- "${root:?}/$name"
    done
    exit 1
    ;;
  *)
    echo "usage: tmp-leftovers.sh check (with MC_RUN_ID set)" >&2
    exit 2
    ;;
esac
