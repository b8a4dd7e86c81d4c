#!/usr/bin/env bash
# Make It Fit on a large photo beside ImageMagick's size-limited JPEG writer: both load the
# photo, bring it into the same box and write a JPEG of at most 100 KB. Prints the best of
# three rounds for each, single-threaded:
#   bench makeitfit ours=<s> imagemagick=<s>
# BENCH_BUILD is the release build folder with the benchmarks (scripts/bench sets it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/lib/build.sh"
bench_build bench_makeitfit
convert=/usr/bin/convert
identify=/usr/bin/identify
box_w=1024
box_h=768
limit=100
rounds=3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The photo: the first test photo of about 24 megapixels, else the first test photo, else a
# 24-megapixel picture made from a Debian wallpaper (or a plasma fractal without one).
photo=""
first=""
for f in "$root"/bench/data/*.jpg; do
  [ -e "$f" ] || continue
  [ -n "$first" ] || first=$f
  read -r w h < <("$identify" -format '%w %h\n' "$f[0]" 2>/dev/null) || continue
  if [ $(( w * h )) -ge 20000000 ]; then photo=$f; break; fi
done
[ -n "$photo" ] || photo=$first
if [ -z "$photo" ]; then
  photo="$tmp/photo-24mp.jpg"
  wallpaper=$(find /usr/share/wallpapers /usr/share/backgrounds -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) \
    -size +200k 2>/dev/null | sort | head -n 1 || true)
  if [ -n "$wallpaper" ]; then
    "$convert" "$wallpaper" -resize '6000x4000!' -quality 92 "$photo"
  else
    "$convert" -size 6000x4000 -seed 7 plasma:fractal -quality 92 "$photo"
  fi
fi

ours=$("$bin" --in "$photo" --width $box_w --height $box_h --limit $limit --rounds $rounds --out "$tmp/ours.jpg")

best=""
for _ in $(seq $rounds); do
  t0=$(date +%s.%N)
  MAGICK_THREAD_LIMIT=1 "$convert" "$photo" -resize ${box_w}x${box_h} -define jpeg:extent=${limit}KB "$tmp/im.jpg"
  t1=$(date +%s.%N)
  best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; print best }')
done

echo "photo $(basename "$photo"): ours $(stat -c %s "$tmp/ours.jpg") bytes, imagemagick $(stat -c %s "$tmp/im.jpg") bytes" >&2
printf 'bench makeitfit ours=%s imagemagick=%.3f\n' "$ours" "$best"
