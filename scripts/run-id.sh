# Sourced by the scripts that make things on the machine for a test run (JACK
# servers, files in /tmp): the run's id, MC_RUN_ID, which every such name
# carries, so that each run's end checks judge only what that run made
# (scripts/tmp-leftovers.sh, end_jack in scripts/jack-dummy.sh).
# scripts/test.sh makes a new one for each run; a script or a test started by
# hand without one makes its own here, and passes it on to what it starts.
# The form is "rNtS": N the process id of the process that began the run, S
# the seconds since 1970 at its start (tests/run_id.h and
# tools/jack_registry.h read it); the run is over once process N has ended.
if [[ ! ${MC_RUN_ID:-} =~ ^r[0-9]{1,10}t[0-9]{1,12}$ ]]; then
  MC_RUN_ID="r$$t$EPOCHSECONDS"
fi
export MC_RUN_ID
