#!/bin/sh
# Pictures of the main window on a virtual X screen, one per tab:
#   tools/screenshot.sh [build-folder] [target.png]
# gives target.png (first tab) and target-N-<Tab>.png. The program runs with a
# throw-away HOME so no real settings or data folders are touched.
set -eu
build=${1:-build}
target=${2:-/tmp/skybench.png}
here=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$here/$build ;; esac
case $target in /*) ;; *) target=$(pwd)/$target ;; esac
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/run"
HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_RUNTIME_DIR=$sandbox/run \
  SKYBENCH_SERIAL_PORTS="$sandbox/none*" SKYBENCH_SCREENSHOT=$target \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/app/skybench"
ls "$(dirname "$target")"/"$(basename "$target" .png)"*.png
