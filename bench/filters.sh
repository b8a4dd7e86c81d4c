#!/usr/bin/env bash
# The 27 filters on a 12-megapixel picture, one thread, side by side with ImageMagick's
# nearest operation on the very same picture.
#   bench/filters.sh [PHOTO]
# PHOTO defaults to the first bench/data/*.jpg (made by scripts/bench); without one the
# benchmark makes up a photo-like picture. BENCH_BUILD names a release build folder with the
# benchmarks (scripts/bench passes it); without it one is made in build/bench.
#
# ImageMagick is timed on a binary PPM of the very same picture with null: output, one thread
# (MAGICK_THREAD_LIMIT=1), best of ROUNDS (default 3). Each operation is run once, and 1 + N
# times in a row in one command; the difference divided by N is the operation alone (no
# start-up, no read, no write). N is larger for quick operations, so that their time stands
# out of the start-up's jitter on a busy machine. "-colorspace Gray" does nothing to a grey picture, so it is timed once and a plain
# read of the picture is subtracted instead. A private policy file raises ImageMagick's memory
# limits for these runs (Debian's allow 256 MiB, which sends a 12-megapixel picture to a disk
# cache and would time the disk instead of the operation). Prints one line a filter:
#   bench filter-<name> ours_mps=<MP/s> imagemagick_mps=<MP/s>
# (the second figure only where ImageMagick has a counterpart).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/magick.sh
source "$root/bench/lib/magick.sh"
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_filters

photo=${1:-}
if [ -z "$photo" ]; then
  photo=$(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort | head -n 1 || true)
fi

# The packaged ImageMagick, not a look-alike earlier on PATH.
convert=${CONVERT:-/usr/bin/convert}
[ -x "$convert" ] || convert=$(command -v convert || true)

work=$(mktemp -d /tmp/lumarind-bench-filters.XXXXXX)
trap 'rm -rf "$work"' EXIT

ours="$work/ours.txt"
"$bin" --rounds "$rounds" --ppm "$work/in.ppm" ${photo:+"$photo"} >"$ours"

declare -A im=()
if [ -n "$convert" ]; then
  magick_in_memory "$work"
  best() { magick_best "$work/in.ppm" "$rounds" "$@"; }
  # Megapixels per second of a time in nanoseconds; n/a when jitter swallowed the operation.
  mps() { awk -v ns="$1" 'BEGIN { if (ns < 1) print "n/a"; else printf "%.1f", 12.0 / (ns / 1e9) }'; }
  # name, extra repetitions N, operation
  ops=(
    "blur 2 -blur 0x1"
    "sharpen 2 -sharpen 0x1"
    "negative 40 -negate"
    "emboss 6 -emboss 1"
    "despeckle 2 -despeckle"
    "dilate 6 -morphology Dilate Plus:1"
    "erode 6 -morphology Erode Plus:1"
    "noise 2 +noise Gaussian"
    "diffuse 4 -spread 2"
    "pixelize 6 -scale 12.5% -scale 800%"
  )
  for entry in "${ops[@]}"; do
    read -r name n op <<<"$entry"
    many=()
    for _ in $(seq $(( n + 1 ))); do
      # shellcheck disable=SC2206  # the operation is several words on purpose
      many+=($op)
    done
    # shellcheck disable=SC2086
    im[$name]=$(mps $(( ($(best "${many[@]}") - $(best $op)) / n )))
  done
  im[despecklemore]=${im[despeckle]}
  im[greys]=$(mps $(( $(best -colorspace Gray) - $(best) )))
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
fi

while read -r tag name figure; do
  key=${name#filter-}
  if [ -n "${im[$key]:-}" ]; then
    echo "$tag $name $figure imagemagick_mps=${im[$key]}"
  else
    echo "$tag $name $figure"
  fi
done <"$ours"
