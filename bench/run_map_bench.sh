#!/usr/bin/env bash
# Runs the elevation map benchmark beside GDAL's gdal_translate.
# Installs gdal-bin when it is missing (idempotent; sudo when not root),
# builds the benchmark in the build folder (default: build) and runs it.
#
#   bench/run_map_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}

if ! command -v gdal_translate >/dev/null 2>&1; then
  echo "Installing gdal-bin"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    gdal-bin
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_elevation_map -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
"$build/bench/bench_elevation_map" "$runs"
