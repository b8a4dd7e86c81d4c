#!/usr/bin/env bash
# The filter browser on a 24-megapixel photo, one thread, side by side with ImageMagick in one run:
# one slider step (the reduced preview) for Sharpen, Blur and Despeckle more, and Preview plus
# Apply (the full-size filter and the untouched-copy write) against
#   convert photo.ppm -sharpen 0x1 BMP3:out.bmp
#   bench/filterbrowser.sh [PHOTO]
# PHOTO defaults to bench/data/photo-03.jpg (scripts/bench makes it at about 24 megapixels);
# without it one is made from a packaged wallpaper. ImageMagick runs with MAGICK_THREAD_LIMIT=1,
# best of ROUNDS (default 3). Prints one line:
#   bench filter-browser ... imagemagick_ms=... slider_vs_im=... preview_apply_vs_im=...
#     preview_apply_vs_filter_plus_write=...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/magick.sh
source "$root/bench/lib/magick.sh"
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_filterbrowser
# The packaged ImageMagick, not a look-alike earlier on PATH.
convert=${CONVERT:-/usr/bin/convert}
[ -x "$convert" ] || convert=$(command -v convert || true)

work=$(mktemp -d /tmp/lumarind-bench-filterbrowser.XXXXXX)
trap 'rm -rf "$work"' EXIT

photo=${1:-$root/bench/data/photo-03.jpg}
if [ ! -f "$photo" ]; then
  source=$(find /usr/share/wallpapers /usr/share/backgrounds -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) \
    -size +200k 2>/dev/null | sort | head -n 1 || true)
  if [ -z "$source" ] || [ -z "$convert" ]; then
    echo "bench filter-browser: no photo (run scripts/bench first)" >&2
    exit 1
  fi
  photo="$work/photo.jpg"
  "$convert" "$source" -resize "24000000@" -quality 92 "$photo"
fi

ours=$(QT_QPA_PLATFORM=offscreen "$bin" --rounds "$rounds" --ppm "$work/in.ppm" "$photo")

im=""
if [ -n "$convert" ]; then
  magick_in_memory "$work"
  best=""
  for _ in $(seq "$rounds"); do
    t0=$(date +%s%N)
    "$convert" "$work/in.ppm" -sharpen 0x1 "BMP3:$work/out.bmp"
    t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  im=$best
fi

if [ -n "$im" ]; then
  echo "$ours" | awk -v im="$im" '{
    for (i = 3; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    worst = v["slider_sharpen_ms"]
    if (v["slider_blur_ms"] > worst) worst = v["slider_blur_ms"]
    if (v["slider_despecklemore_ms"] > worst) worst = v["slider_despecklemore_ms"]
    printf "%s imagemagick_ms=%d slider_vs_im=%.5f preview_apply_vs_im=%.2f preview_apply_vs_filter_plus_write=%.2f\n",
      $0, im, worst / im, v["preview_apply_ms"] / im, v["preview_apply_ms"] / (v["filter_ms"] + v["write_ms"])
  }'
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
  echo "$ours"
fi
