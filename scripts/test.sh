#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: first the live
# audio tests that must run alone, with a bounded run of the fuzz targets
# beside them, then in one ctest run the unit tests under AddressSanitizer
# and UBSan, the test programs that start threads under ThreadSanitizer and
# the unit tests of the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Every program the tests, the scripts and the build run must come from the
# packages just set up or from Debian's base: a fresh machine has no other.
python3 scripts/check_programs.py

# The run's id: everything its tests make on the machine (files in /tmp, JACK
# servers) carries it, and the checks at its end judge only what carries it
# (scripts/tmp-leftovers.sh, end_jack in scripts/jack-dummy.sh), never what
# another run on the same machine made. A new one for each run
# (scripts/run-id.sh tells its form).
export MC_RUN_ID="r$$t$EPOCHSECONDS"

# As many jobs as processors, or as whole processors of time the machine's
# control group may use where that is less (a container may see more
# processors than its share: tests with deadlines then run many times slower).
jobs=$(nproc)
cgroup=$(sed -n 's/^0:://p' /proc/self/cgroup 2>/dev/null || true)
if [ -r "/sys/fs/cgroup$cgroup/cpu.max" ]; then
  read -r quota period < "/sys/fs/cgroup$cgroup/cpu.max"
elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
  quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us) period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
fi
if [[ ${quota:-max} =~ ^[0-9]+$ && ${period:-0} -gt 0 ]]; then
  share=$(( (quota + period - 1) / period ))
  if [ "$share" -lt "$jobs" ]; then jobs=$share; fi
fi
echo "== $jobs jobs =="
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1

# The builds go through the compiler cache where the machine has one.
source scripts/compiler-cache.sh

# Each tree's tests share the machine out among as many tests at once as the
# run's jobs (MC_TEST_JOBS in CMakeLists.txt). ctest counts in half
# processors (MC_TEST_PROCESSORS there): its -j is twice the jobs.
configure=(-G Ninja -DMC_TEST_JOBS="$jobs" "${launcher[@]}")
halves=$((2 * jobs))
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
cmake --build build -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMC_SANITIZE=ON -DMC_BENCH=OFF "${configure[@]}" >/dev/null
cmake --build build-asan -j"$jobs"

# The ThreadSanitizer tree holds only the test programs that start threads.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMC_TSAN=ON -DMC_BENCH=OFF "${configure[@]}" >/dev/null
cmake --build build-tsan -j"$jobs"

# The live MIDI and platform tests of every tree play on a JACK server of
# their own, stopped after the last test (end_jack, scripts/jack-dummy.sh).
# It must run before the test processes start, since they list the audio
# devices once. Its periods are 1,024 frames: a server without real-time
# scheduling on a busy machine runs shorter ones late again and again, losing
# the MIDI of each late period, and the thread sanitizer makes each process
# callback several times slower still (scripts/measure_audio.sh measures the
# smallest buffers on a 128-frame server). The live output tests and the
# program tests start servers of their own (tests/jack_server.h).
source scripts/jack-dummy.sh
jack_name="mc-ci-$MC_RUN_ID"
export JACK_DEFAULT_SERVER="$jack_name" MC_REQUIRE_JACK=1
start_jack "$jack_name" 1024 build/jackd.log

# The live audio tests that must have the machine to themselves (label
# "alone", CMakeLists.txt) run first, one at a time, in a ctest run of their
# own: they keep about a quarter of the processors busy, and the fuzz targets
# take the rest meanwhile, in the kernel's idle scheduling class (they run
# only on a processor nothing else wants), in a session of their own that the
# run stops however it ends. Their bounded run lasts 150 seconds
# (scripts/fuzz.sh), which with their build ends within the live tests' time
# on two processors; the run goes on once both have ended. A fault the fuzz
# targets find fails the run, with their output.
fuzz_pid=
stop_fuzz() {
  if [ -n "$fuzz_pid" ] && kill -0 "$fuzz_pid" 2>/dev/null; then
    kill -- "-$fuzz_pid" 2>/dev/null || true
    wait "$fuzz_pid" 2>/dev/null || true
  fi
}
# However the run ends (a failed test ends it at once), what its tests left
# in /tmp goes too, as what its JACK servers left does, and the fuzz targets
# stop.
trap 'stop_fuzz; end_jack || true; bash scripts/tmp-leftovers.sh check || true' EXIT
FUZZ_SECONDS=${FUZZ_SECONDS:-150} setsid -w chrt --idle 0 bash scripts/fuzz.sh >build/fuzz.log 2>&1 &
fuzz_pid=$!
echo "== live tests that run alone (every tree), the fuzz targets beside them =="
mkdir -p build-all
printf 'subdirs("%s" "%s" "%s")\n' "$PWD/build-asan" "$PWD/build-tsan" "$PWD/build" > build-all/CTestTestfile.cmake
ctest --test-dir build-all --output-on-failure -L alone
fuzzed=0
wait "$fuzz_pid" || fuzzed=$?
fuzz_pid=
echo "== fuzz targets =="
cat build/fuzz.log
if [ "$fuzzed" -ne 0 ]; then
  echo "fuzz targets: failed (exit status $fuzzed), as their output above says"
  exit 1
fi

# The three trees' tests run in one ctest run (a folder whose test file names
# the three), so that the machine is shared out among all of them at once:
# the windowed runs of every tree, the longest, start first, and the short
# tests of any tree fill the processors beside them, where three runs one
# after the other each ended with processors idle behind their last long
# test. ctest shares out the windowed slots and JACK's places by the resource
# file the trees' test files name (each tree's build writes the same one). A
# sanitizer tree's tests are named with the tree first ("asan:", "tsan:"),
# the normal tree's without; the ThreadSanitizer checker's options
# (TSAN_OPTIONS) come with each test of its tree, from CMakeLists.txt.
echo "== tests (AddressSanitizer and UBSan, ThreadSanitizer, normal) =="
ctest --test-dir build-all --output-on-failure -LE alone -j"$halves"

# The run leaves the machine as it found it: its JACK servers stopped, no
# place and no file of a dead test server left in JACK's registry and
# /dev/shm, nothing of an ended test in /tmp. What is left is named, then
# freed, and the run fails.
echo "== JACK's registry, /dev/shm and /tmp =="
left=0
end_jack || left=1
bash scripts/tmp-leftovers.sh check || left=1
exit "$left"
