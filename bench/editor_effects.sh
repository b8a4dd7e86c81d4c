#!/usr/bin/env bash
# The picture editor's effects and filters on the largest photo of bench/data (the
# 24-megapixel one scripts/bench makes), one thread, beside ImageMagick in the same run:
# Grayscale (-colorspace Gray), Invert (-negate), Flip (-flip), Rotate 90 (-rotate 90) and
# Resize 50 % (-sample 50%); and each of the editor's fourteen filters alone.
#   bench/editor_effects.sh [PHOTO]
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ImageMagick reads a binary PPM of the very same
# picture and writes to null:, with one thread (-limit thread 1, MAGICK_THREAD_LIMIT=1) and
# its memory limits raised; its figure is the best of ROUNDS (default 3) runs with the
# operation less the best run without it (reading the picture and starting the process).
# Prints:
#   bench editor-effect-<name> ours_mps=<MP/s> megapixels=<size> imagemagick_mps=<MP/s>
#   bench editor-filter-<number>-<name> ours_mps=<MP/s>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/magick.sh
source "$root/bench/lib/magick.sh"
# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_editor_effects

# The packaged ImageMagick, not a look-alike earlier on PATH.
convert=${CONVERT:-/usr/bin/convert}
identify=${IDENTIFY:-/usr/bin/identify}

photo=${1:-$(largest_photo "$root/bench/data")}
if [ -z "$photo" ]; then
  echo "editor_effects.sh: no photo (run scripts/bench once to make bench/data)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/lumarind-bench-editor-effects.XXXXXX)
trap 'rm -rf "$work"' EXIT

ours="$work/ours.txt"
"$bin" --rounds "$rounds" --ppm "$work/in.ppm" "$photo" >"$ours"

declare -A magick=([grayscale]="-colorspace Gray" [invert]="-negate" [flip]="-flip" [rotate90]="-rotate 90"
                   [resize50]="-sample 50%")
declare -A im=()
if [ -x "$convert" ]; then
  magick_in_memory "$work"
  base=$(magick_best "$work/in.ppm" "$rounds" -limit thread 1)
  mp=$(awk '/megapixels=/ { sub(/.*megapixels=/, ""); print; exit }' "$ours")
  for name in "${!magick[@]}"; do
    # shellcheck disable=SC2086
    t=$(magick_best "$work/in.ppm" "$rounds" -limit thread 1 ${magick[$name]})
    im[$name]=$(awk -v ns=$(( t - base )) -v mp="$mp" 'BEGIN { if (ns < 1) print "n/a"; else printf "%.1f", mp / (ns / 1e9) }')
  done
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
fi

while read -r line; do
  name=$(echo "$line" | sed -n 's/^bench editor-effect-\([a-z0-9]*\) .*/\1/p')
  if [ -n "$name" ] && [ -n "${im[$name]:-}" ]; then
    echo "$line imagemagick_mps=${im[$name]}"
  else
    echo "$line"
  fi
done <"$ours"
