#!/usr/bin/env bash
# Installs the Debian packages this project needs, only those that are missing.
# Works as root (CI) and through sudo otherwise. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  # The linker of every tree: faster than the system's own (CMakeLists.txt).
  mold
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev jackd2 librtmidi-dev
  libwxgtk3.2-dev libgtk-3-dev libx11-dev libglib2.0-dev libfontconfig-dev xvfb xauth xdotool x11-xkb-utils xkb-data
  libfreetype-dev zlib1g-dev fonts-dejavu-core
  # An assistive client reading the program: a session bus of the test's own,
  # the accessibility bus and its registry, and the client's library.
  dbus-daemon at-spi2-core python3-pyatspi
  # The stacks of a program a failed program test found still running.
  gdb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
