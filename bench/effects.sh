#!/usr/bin/env bash
# The effect dialogs' passes (contrast, colour balance, brightness) on the largest photo of
# bench/data (the 24-megapixel one scripts/bench makes), one thread, beside ImageMagick's
# "-evaluate Add 10%" on the very same picture in the same run; and the time of writing the
# untouched copy, which an OK adds to one pass.
#   bench/effects.sh [PHOTO]
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ImageMagick is timed as bench/filters.sh times it:
# a binary PPM, null: output, MAGICK_THREAD_LIMIT=1, best of ROUNDS (default 3), the
# operation run 1 + N times in one command less a run with it once, divided by N.
# Prints one line a pass:
#   bench effect-<name> ours_mps=<MP/s> megapixels=<size> imagemagick_add10_mps=<MP/s>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/magick.sh
source "$root/bench/lib/magick.sh"
# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_effects

# The packaged ImageMagick, not a look-alike earlier on PATH.
convert=${CONVERT:-/usr/bin/convert}
identify=${IDENTIFY:-/usr/bin/identify}

photo=${1:-$(largest_photo "$root/bench/data")}
if [ -z "$photo" ]; then
  echo "effects.sh: no photo (run scripts/bench once to make bench/data)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/lumarind-bench-effects.XXXXXX)
trap 'rm -rf "$work"' EXIT

ours="$work/ours.txt"
"$bin" --rounds "$rounds" --ppm "$work/in.ppm" "$photo" >"$ours"

im=""
if [ -x "$convert" ]; then
  magick_in_memory "$work"
  best() { magick_best "$work/in.ppm" "$rounds" "$@"; }
  n=3
  once=$(best -evaluate Add 10%)
  many=$(best -evaluate Add 10% -evaluate Add 10% -evaluate Add 10% -evaluate Add 10%)
  mp=$(awk '/megapixels=/ { sub(/.*megapixels=/, ""); print; exit }' "$ours")
  im=$(awk -v ns=$(( (many - once) / n )) -v mp="$mp" 'BEGIN { if (ns < 1) print "n/a"; else printf "%.1f", mp / (ns / 1e9) }')
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
fi

while read -r line; do
  case "$line" in
    *ours_mps=*) echo "$line${im:+ imagemagick_add10_mps=$im}" ;;
    *) echo "$line" ;;
  esac
done <"$ours"
