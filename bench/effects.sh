#!/usr/bin/env bash
# The effect dialogs' passes (contrast, colour balance, brightness) on the largest photo of
# bench/data (the 24-megapixel one scripts/bench makes), one thread, each beside the ImageMagick
# operation that does the same work on the very same picture in the same run: contrast (every
# channel pushed 20 away from the middle) beside "-level 7.843%,92.157%" (the linear stretch
# that moves 20 to 0 and 235 to 255), colour balance (red 50, green -30, blue 20: each channel
# moved linearly towards white or black) beside the "-color-matrix" with the same three linear
# maps in one pass, and brightness (+25) beside "-evaluate Add 9.804%" (25 of 255). Also the
# time of writing the untouched copy, which an OK adds to one pass.
#   bench/effects.sh [PHOTO]
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ImageMagick is timed as bench/filters.sh times it:
# a binary PPM, null: output, MAGICK_THREAD_LIMIT=1, best of ROUNDS (default 3), the
# operation run 1 + N times in one command less a run with it once, divided by N.
# Prints one line a pass:
#   bench effect-<name> ours_mps=<MP/s> megapixels=<size> imagemagick_mps=<MP/s> speed_vs_im=<x>
# (speed_vs_im is our megapixels a second over ImageMagick's: above 1 we are faster).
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

# The ImageMagick operation doing each pass's work.
declare -A peer=(
  [contrast]="-level 7.843%,92.157%"
  [colorbalance]="-color-matrix 6x3:0.5,0,0,0,0,0.5,0,0.7,0,0,0,0,0,0,0.8,0,0,0.2"
  [brightness]="-evaluate Add 9.804%"
)
mp=$(awk '/megapixels=/ { sub(/.*megapixels=/, ""); print; exit }' "$ours")
if [ -x "$convert" ]; then
  magick_in_memory "$work"
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
fi
# Megapixels a second of one ImageMagick operation (its words in $1).
im_mps() {
  local -a op
  read -r -a op <<<"$1"
  local n=3 once many
  once=$(magick_best "$work/in.ppm" "$rounds" "${op[@]}")
  many=$(magick_best "$work/in.ppm" "$rounds" "${op[@]}" "${op[@]}" "${op[@]}" "${op[@]}")
  awk -v ns=$(( (many - once) / n )) -v mp="$mp" 'BEGIN { if (ns < 1) print "n/a"; else printf "%.1f", mp / (ns / 1e9) }'
}

while read -r line; do
  name=$(sed -n 's/^bench effect-\([a-z]*\) ours_mps=.*/\1/p' <<<"$line")
  if [ -n "$name" ] && [ -n "${peer[$name]:-}" ] && [ -x "$convert" ]; then
    im=$(im_mps "${peer[$name]}" </dev/null)
    ours_mps=$(sed 's/.*ours_mps=\([^ ]*\).*/\1/' <<<"$line")
    echo "$line imagemagick_mps=$im speed_vs_im=$(awk -v o="$ours_mps" -v i="$im" 'BEGIN { if (i + 0 > 0) printf "%.2f", o / i; else print "n/a" }')"
  else
    echo "$line"
  fi
done <"$ours"
