# Sourced by the scripts that build, from the repository's root: sets
# `launcher` to the CMake options that build through the compiler cache
# (ccache, which scripts/setup.sh installs), or to none where the machine has
# no cache.
#
# The cache keeps rebuilds short, also for a clone in another folder: paths
# under the clone are hashed relative to it, the working directory is left
# out of the hash, and the debug information names the sources relative to
# the clone, so that two clones compile to the same objects.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # Precompiled headers are cached too: a source compiled with one is hashed
  # with the header's compiled form, whose macros and times ccache cannot see
  # into, and that form is written during the build (so its times are new).
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # A compiled header is a quarter of a gigabyte, and each of the hundred
  # sources compiled with it hashes every header it reads: ccache keeps each
  # file's hash by its inode and times, so that the build hashes it once, not
  # once a source (a second and a half each, found in the cache or not).
  export CCACHE_INODECACHE=true
  # A source not in the cache is compiled once, not first run through the
  # preprocessor as well: ccache takes the headers it read from the
  # compiler's own list of them (-MD, which every compile line of CMake's
  # Ninja files carries). From an empty cache a tree builds about a tenth
  # faster; a source found in the cache is found as before.
  export CCACHE_DEPEND=true
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
            "-DCMAKE_CXX_FLAGS=-fdebug-prefix-map=$PWD=." "-DCMAKE_C_FLAGS=-fdebug-prefix-map=$PWD=.")
fi
