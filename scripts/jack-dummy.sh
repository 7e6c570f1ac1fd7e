# Sourced by the scripts that play on JACK servers of their own, from the
# repository's root once build/tools is built.
#   start_jack NAME PERIOD LOG
# starts a server with the dummy driver (no sound card needed) at 44,100 Hz
# and PERIOD frames, writing its output to LOG, waits until it takes clients
# (or prints LOG and ends the script), and has it stopped when the script ends.
# NAME carries the run's id, MC_RUN_ID (scripts/run-id.sh, sourced here: a
# script started by hand makes its own), as "mc-ci-$MC_RUN_ID" does.
#   end_jack
# stops the servers, then names what the dead test servers of this run
# (MC_RUN_ID) left in JACK's registry and /dev/shm
# (build/tools/jack_leftovers --run) and frees it (build/tools/jack_reclaim
# --run); fails when there was anything. What another run on the same machine
# left is that run's to judge, and is left alone. It runs when the script
# ends, and a script may run it itself to fail on what it finds.
#
# Each server ends with the script's shell, also when the shell is killed
# outright: the kernel sends it SIGTERM when the shell dies (call start_jack in
# the script's own shell, not in a subshell, which would end at once). It runs
# in a session of its own, so that a terminal's Ctrl+C reaches the tests and
# not the server: it is stopped once, by the script, after them.
# Servers that died on this machine in runs that have ended (stopped from
# outside) still hold places in JACK's registry of eight, which would keep new
# ones from starting: the first start frees those places of dead test servers
# and their files (build/tools/jack_reclaim), never those of a run still going.
source scripts/run-id.sh
jack_pids=()
jack_names=()

# How many clients server NAME has now: their semaphore files in /dev/shm
# (the server's own two, "system" and "freewheel", not counted).
jack_clients() {
  local name=$1 file n=0
  for file in /dev/shm/jack_sem."$(id -u)"_"$name"_*; do
    [ -e "$file" ] || continue
    case ${file#/dev/shm/jack_sem."$(id -u)"_"$name"_} in
      system|freewheel) ;;
      *) n=$((n + 1)) ;;
    esac
  done
  echo "$n"
}

# Stops the servers, each with one SIGTERM and a wait of up to a minute: a
# second signal, or a write to a client that died and that the server has
# not yet dropped, kills a server while it shuts down, before it gives its
# place in JACK's registry back. So the clients of test processes that died
# go first (up to ten seconds); a server still there after the minute is
# killed, and end_jack frees what it left.
stop_jack_servers() {
  local name pid tries stat
  for name in "${jack_names[@]}"; do
    for ((tries = 0; tries < 100; tries++)); do
      [ "$(jack_clients "$name")" -eq 0 ] && break
      sleep 0.1
    done
  done
  kill "${jack_pids[@]}" 2>/dev/null || true
  for pid in "${jack_pids[@]}"; do
    # Until it has ended (a zombie until the wait below reaps it).
    for ((tries = 0; tries < 600; tries++)); do
      stat=""
      read -r stat 2>/dev/null <"/proc/$pid/stat" || true
      stat=${stat##*) }
      [ -z "$stat" ] || [ "${stat%% *}" = Z ] && break
      sleep 0.1
    done
    [ "$tries" -lt 600 ] || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  jack_pids=()
  jack_names=()
}

end_jack() {
  stop_jack_servers
  if ! ./build/tools/jack_leftovers --run "$MC_RUN_ID"; then
    echo "== the JACK servers of the tests of run $MC_RUN_ID left the places and files above; freeing them =="
    ./build/tools/jack_reclaim --run "$MC_RUN_ID"
    return 1
  fi
}

start_jack() {
  local name=$1 period=$2 log=$3
  if [ ${#jack_names[@]} -eq 0 ]; then
    ./build/tools/jack_reclaim
    trap 'end_jack || true' EXIT
  fi
  setsid setpriv --pdeathsig TERM jackd --no-realtime -n "$name" -d dummy -r 44100 -p "$period" >"$log" 2>&1 &
  jack_pids+=($!)
  jack_names+=("$name")
  if ! JACK_DEFAULT_SERVER="$name" jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "JACK server $name did not start:"; cat "$log"
    exit 1
  fi
}
