#!/usr/bin/env bash
# The main window's commands on the 24-megapixel bench photo, each beside the pixel work it
# cannot do without (bench/bench_mainwindow.cpp says what is timed).
#   bench/mainwindow.sh [PHOTO]
# PHOTO defaults to the bench/data/*.jpg with the most pixels (scripts/bench makes them, every
# fourth at about 24 megapixels). BENCH_BUILD names a release build folder with the benchmarks
# (scripts/bench passes it); without it one is made in build/bench. ROUNDS (default 5) runs of
# each command; every figure is their median. The quarter turn is set against our own turn of
# the whole photo timed in the same process: libvips's turn, the difference of two whole-process
# runs, swung by a factor of four from run to run, and on a raw .v input its turn reads the
# mapped photo across all its rows for every strip it writes, which takes over a second. Prints
# one line a command:
#   bench mw-<command> ours=<s> work=<s> ratio=<x>
# for open, preset, typed, autocorrect, sharpen, rotate, undo and save, the pixel work's own
# figures in a line "bench mw-pixelwork ...", and
#   bench mw-peak rss=<MB> picture=<MB>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
rounds=${ROUNDS:-5}
source "$root/bench/lib/build.sh"
bench_build bench_mainwindow

photo=${1:-}
identify=${IDENTIFY:-/usr/bin/identify}
[ -n "$photo" ] || photo=$(largest_photo "$root/bench/data")
if [ -z "$photo" ]; then
  echo "No bench photo: run scripts/bench first, or name one" >&2
  exit 1
fi

"$bin" --rounds "$rounds" "$photo"
