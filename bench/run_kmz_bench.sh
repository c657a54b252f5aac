#!/usr/bin/env bash
# Runs the KMZ export benchmark of a full flight memory beside gpsbabel.
# Installs gpsbabel when it is missing (idempotent; sudo when not root), builds
# the benchmark in the build folder (default: build) and runs it.
#
#   bench/run_kmz_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}

if ! command -v gpsbabel >/dev/null 2>&1; then
  echo "Installing gpsbabel"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    gpsbabel
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_kmz_export -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
"$build/bench/bench_kmz_export" "$runs"
