#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# When clang with libFuzzer is present, each fuzz target also runs for a few seconds.
# SKYBENCH_SANITIZE=1 builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, in build-san.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
build=build
timeout=300
cmake_options=()
if [ -n "${SKYBENCH_SANITIZE:-}" ]; then
  # Everything built with AddressSanitizer (leaks included) and
  # UndefinedBehaviorSanitizer in a folder of its own; the first report fails the test.
  build=build-san
  timeout=900
  cmake_options+=(-DSKYBENCH_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_options[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout "$timeout") || status=$?

if command -v clang++ >/dev/null 2>&1 && [ -z "${SKYBENCH_NO_FUZZ:-}" ]; then
  fuzz_seconds=${SKYBENCH_FUZZ_SECONDS:-5}
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKYBENCH_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/${name#fuzz_}"
    args=("$corpus")
    [ -d "$seeds" ] && args+=("$seeds")
    echo "== $name (${fuzz_seconds}s)"
    # The sanitizers split their options at blanks: the path is quoted inside the value.
    if ! LSAN_OPTIONS="suppressions='$PWD/fuzz/lsan.supp':${LSAN_OPTIONS:-}" \
        "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "${args[@]}" >"build-fuzz/$name.log" 2>&1; then
      echo "FUZZ FAILURE in $name:"
      tail -n 40 "build-fuzz/$name.log"
      status=1
    fi
  done
fi

if [ "$status" -eq 0 ]; then
  echo "All tests passed."
else
  echo "Some tests FAILED."
fi
exit "$status"
