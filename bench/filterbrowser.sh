#!/usr/bin/env bash
# The filter browser on a 24-megapixel photo, one thread: one slider step (the reduced preview)
# for Sharpen, Blur and Despeckle more, and Preview plus Apply of Sharpen (the full-size filter
# and the untouched-copy write). ImageMagick runs the same work on the very same picture in the
# same run: Sharpen's own 3 x 3 kernel at its first level (centre 33, the eight neighbours -1,
# divided by their sum 25) through "-morphology Convolve", and a 24-bit BMP write. No other
# program has a slider preview, so the slider steps are set against our own full-size filter.
#   bench/filterbrowser.sh [PHOTO]
# PHOTO defaults to bench/data/photo-03.jpg (scripts/bench makes it at about 24 megapixels);
# without it one is made from a packaged wallpaper. ImageMagick runs with MAGICK_THREAD_LIMIT=1,
# best of ROUNDS (default 3): the kernel is timed as bench/filters.sh times a filter (run 1 + N
# times in one command less a run with it once, divided by N), the write as a BMP3: output
# less a null: one. Prints one line:
#   bench filter-browser megapixels=... slider_sharpen_ms=... slider_blur_ms=...
#     slider_despecklemore_ms=... preview_apply_ms=... filter_ms=... write_ms=...
#     slider_vs_filter=... preview_apply_vs_filter_plus_write=... imagemagick_filter_ms=...
#     imagemagick_write_ms=... filter_vs_im=... preview_apply_vs_im=...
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
# Our own ratios: the worst slider step against one full-size filter, and Preview plus Apply
# against the filter and the write alone.
ours=$(echo "$ours" | awk '{
  for (i = 3; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  worst = v["slider_sharpen_ms"]
  if (v["slider_blur_ms"] > worst) worst = v["slider_blur_ms"]
  if (v["slider_despecklemore_ms"] > worst) worst = v["slider_despecklemore_ms"]
  printf "%s slider_vs_filter=%.4f preview_apply_vs_filter_plus_write=%.2f\n", $0, worst / v["filter_ms"],
    v["preview_apply_ms"] / (v["filter_ms"] + v["write_ms"])
}')

if [ -n "$convert" ]; then
  magick_in_memory "$work"
  kernel=(-define "convolve:scale=!" -morphology Convolve "3x3: -1,-1,-1 -1,33,-1 -1,-1,-1")
  once=$(magick_best "$work/in.ppm" "$rounds" "${kernel[@]}")
  many=$(magick_best "$work/in.ppm" "$rounds" "${kernel[@]}" "${kernel[@]}" "${kernel[@]}" "${kernel[@]}")
  read_only=$(magick_best "$work/in.ppm" "$rounds")
  written=""
  for _ in $(seq "$rounds"); do
    t0=$(date +%s%N)
    "$convert" "$work/in.ppm" "BMP3:$work/out.bmp"
    t1=$(date +%s%N)
    if [ -z "$written" ] || [ $(( t1 - t0 )) -lt "$written" ]; then written=$(( t1 - t0 )); fi
  done
  echo "$ours" | awk -v filter=$(( (many - once) / 3 )) -v write=$(( written - read_only )) '{
    for (i = 3; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    f = filter / 1e6; w = write / 1e6
    printf "%s imagemagick_filter_ms=%.0f imagemagick_write_ms=%.0f filter_vs_im=%.2f preview_apply_vs_im=%.2f\n",
      $0, f, w, (f > 0 ? v["filter_ms"] / f : 0), (f + w > 0 ? v["preview_apply_ms"] / (f + w) : 0)
  }'
else
  echo "ImageMagick's convert is missing (apt-get install -y imagemagick); our figures only" >&2
  echo "$ours"
fi
