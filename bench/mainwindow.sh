#!/usr/bin/env bash
# The main window's commands on the 24-megapixel bench photo, each beside the pixel work it
# cannot do without (bench/bench_mainwindow.cpp says what is timed), and libvips's quarter turn
# of the same photo, which the turn is measured against.
#   bench/mainwindow.sh [PHOTO]
# PHOTO defaults to the bench/data/*.jpg with the most pixels (scripts/bench makes them, every
# fourth at about 24 megapixels). BENCH_BUILD names a
# release build folder with the benchmarks (scripts/bench passes it); without it one is made in
# build/bench. ROUNDS (default 5) runs of each command; every figure is their median.
# libvips's turn is `vips rot PHOTO OUT.v d90` less `vips copy PHOTO OUT.v` (both decode the
# photo and write the same raw file). Prints one line a command:
#   bench mw-<command> ours=<s> work=<s> ratio=<x>
# for open, preset, typed, autocorrect, sharpen, rotate, undo and save, the pixel work's own
# figures in a line "bench mw-pixelwork ...", libvips's in "bench mw-vips copy=<s> rot=<s>", and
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

work=$(mktemp -d /tmp/lumarind-bench-mainwindow.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Median wall time in seconds of ROUNDS runs of a command.
median() {
  local t0 t1
  for _ in $(seq "$rounds"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(( t1 - t0 ))
  done | sort -n | awk '{ a[NR] = $1 } END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f", m / 1e9 }'
}

vips_rot=""
if command -v vips >/dev/null; then
  copy=$(median vips copy "$photo" "$work/out.v")
  rot=$(median vips rot "$photo" "$work/out.v" d90)
  vips_rot=$(awk -v r="$rot" -v c="$copy" 'BEGIN { d = r - c; printf "%.3f", (d > 0.001 ? d : 0.001) }')
  echo "bench mw-vips copy=$copy rot=$rot"
else
  echo "libvips is missing (apt-get install -y libvips-tools); the turn has no reference" >&2
fi

"$bin" --rounds "$rounds" "$photo" | while read -r line; do
  case "$line" in
    "bench mw-rotate "*)
      if [ -n "$vips_rot" ]; then
        ours=$(sed 's/.*ours=\([^ ]*\).*/\1/' <<<"$line")
        awk -v o="$ours" -v v="$vips_rot" 'BEGIN { printf "bench mw-rotate ours=%s work=%s ratio=%.2f\n", o, v, o / v }'
      else
        echo "$line"
      fi
      ;;
    *) echo "$line" ;;
  esac
done
