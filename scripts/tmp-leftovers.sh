#!/usr/bin/env bash
# What the tests leave in the temporary folder.
#   tmp-leftovers.sh list
# prints the entries of ours there now, one a line (the test command keeps
# them from its start);
#   tmp-leftovers.sh check <LIST
# names each entry of ours that is not in LIST and whose test process has
# ended, removes it, and fails when there was one.
# The tests name what they make there "mc-<what>-<process id>..." or
# "mc-<what>.<process id>..."; an entry whose process still runs belongs to a
# run still going (another on the same machine) and is left alone, as is one
# of a name that tells no process.
# MC_TMP_ROOT stands for /tmp (the script's own test).
set -euo pipefail
root=${MC_TMP_ROOT:-/tmp}

ours() {
  local entry
  for entry in "$root"/mc-*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    echo "${entry##*/}"
  done
}

case ${1:-} in
  list) ours ;;
  check)
    declare -A before=()
    while IFS= read -r name; do
      [ -n "$name" ] && before[$name]=1
    done
    left=()
    while IFS= read -r name; do
      [ -n "${before[$name]:-}" ] && continue
      [[ $name =~ ^mc-[a-z-]*[a-z][.-]([0-9]+) ]] || continue
      [ -d "/proc/${BASH_REMATCH[1]}" ] && continue
      left+=("$name")
    done < <(ours)
    [ ${#left[@]} -eq 0 ] && exit 0
    echo "== the tests left these in $root; removing them =="
    for name in "${left[@]}"; do
      echo "$root/$name"
      rm -rf -- "${root:?}/$name"
    done
    exit 1
    ;;
  *)
    echo "usage: tmp-leftovers.sh list | check <LIST" >&2
    exit 2
    ;;
esac
