#!/usr/bin/env bash
# Runs the audio output measurement on a JACK dummy server at 44,100 Hz with a
# 128-frame period (started here and stopped at the end).
# Usage: bash scripts/measure_audio.sh [audio_latency options]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target audio_latency jack_reclaim jack_leftovers >/dev/null
source scripts/jack-dummy.sh
name="mc-measure-$MC_RUN_ID"
export JACK_DEFAULT_SERVER="$name"
start_jack "$name" 128 build/jackd-measure.log
./build/tools/audio_latency "$@"
