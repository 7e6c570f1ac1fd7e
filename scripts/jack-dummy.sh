# Sourced by the scripts that play on JACK servers of their own, from the
# repository's root once build/tools is built.
#   start_jack NAME PERIOD LOG
# starts a server with the dummy driver (no sound card needed) at 44,100 Hz
# and PERIOD frames, writing its output to LOG, waits until it takes clients
# (or prints LOG and ends the script), and has it stopped when the script ends.
# Each server ends with the script's shell, also when the shell is killed
# outright: the kernel sends it SIGTERM when the shell dies (call start_jack in
# the script's own shell, not in a subshell, which would end at once).
# Servers killed outright on this machine before (an earlier run stopped from
# outside) still hold places in JACK's registry of eight, which would keep new
# ones from starting: the first start frees those places of dead test servers.
jack_pids=()
stop_jack_servers() {
  kill "${jack_pids[@]}" 2>/dev/null || true
  wait "${jack_pids[@]}" 2>/dev/null || true
}
start_jack() {
  local name=$1 period=$2 log=$3
  if [ ${#jack_pids[@]} -eq 0 ]; then
    ./build/tools/jack_reclaim
    trap stop_jack_servers EXIT
  fi
  setpriv --pdeathsig TERM jackd --no-realtime -n "$name" -d dummy -r 44100 -p "$period" >"$log" 2>&1 &
  jack_pids+=($!)
  if ! JACK_DEFAULT_SERVER="$name" jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "JACK server $name did not start:"; cat "$log"
    exit 1
  fi
}
