#!/usr/bin/env bash
# The editing surface on a 24-megapixel picture:
#   - flood fill of the inside of a ring (solid and hatched), ours beside ImageMagick's
#     -draw "color X,Y floodfill" on the same picture, ImageMagick with its default threads
#     and with one thread, its memory limits raised so the picture stays in memory. ImageMagick's figure is its run with the fill less the same run
#     without it (reading the picture and starting the process);
#   - the cost of one Pencil move on a 24-megapixel picture against a 1-megapixel one;
#   - the memory the process holds after 11 Pencil strokes, as a multiple of the picture;
#   - the undo ring on a 24-megapixel picture: what one change of the whole picture keeps, and
#     the median cost of its snapshot beside a plain copy of the picture (at least 5 rounds);
#   - the warp dialog on the largest photo of bench/data (a 24-megapixel picture of our own
#     when there is none): the memory its opening adds, and the medians of a Twist of the whole
#     picture on one thread a core and on one thread, beside the editor's Blur on it.
#   bench/editor.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ROUNDS (default 3) runs are timed and the best kept.
# Prints:
#   bench editor fill ours_solid=<s> ours_hatch=<s> im_solid=<s> im_hatch=<s> im1_solid=<s> im1_hatch=<s>
#   bench editor pencil move24mp=<us> move1mp=<us> ratio=<r>
#   bench editor memory held=<MiB> picture=<MiB> multiple=<m> ring=<m>
#   bench editor-undo bytes_per_step=<B> snapshot=<s> copy=<s> ratio=<r>
#   bench editor-warp transform=Twist megapixels=<mp> open_mib=<MiB> warp=<s> warp1=<s> blur=<s> ratio=<r> ratio1=<r>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/lib/magick.sh
source "$root/bench/lib/magick.sh"
# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
rounds=${ROUNDS:-3}
source "$root/bench/lib/build.sh"
bench_build bench_editor

work=$(mktemp -d /tmp/lumarind-bench-editor.XXXXXX)
trap 'rm -rf "$work"' EXIT
ring="$work/ring.bmp"
read -r solid hatch < <("$bin" fill "$ring" "$rounds" | sed 's/solid=\([^ ]*\) hatch=\(.*\)/\1 \2/')

# Best wall time in seconds of ROUNDS runs of a command.
best() {
  local b="" t0 t1 t
  for _ in $(seq "$rounds"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    t=$(( t1 - t0 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}

im=""
convert=/usr/bin/convert
if [ -x "$convert" ]; then
  point="color 3000,2000 floodfill"
  magick_in_memory "$work"
  for threads in default 1; do
    limit=(env -u MAGICK_THREAD_LIMIT)
    [ "$threads" = 1 ] && limit=(env MAGICK_THREAD_LIMIT=1)
    base=$(best "${limit[@]}" "$convert" "$ring" null:)
    s=$(best "${limit[@]}" "$convert" "$ring" -fill red -draw "$point" null:)
    h=$(best "${limit[@]}" "$convert" "$ring" -tile pattern:hs_fdiagonal -draw "$point" null:)
    tag=im; [ "$threads" = 1 ] && tag=im1
    im+=$(awk -v b="$base" -v s="$s" -v h="$h" -v t="$tag" \
      'BEGIN { printf " %s_solid=%.4f %s_hatch=%.4f", t, (s - b) / 1e9, t, (h - b) / 1e9 }')
  done
else
  echo "ImageMagick is missing (apt-get install -y imagemagick); our figures only" >&2
fi
echo "bench editor fill ours_solid=$solid ours_hatch=$hatch$im"
echo "bench editor pencil $("$bin" pencil)"
echo "bench editor memory $("$bin" memory)"
echo "bench editor-undo $("$bin" undo "$(( rounds > 5 ? rounds : 5 ))")"
identify=${IDENTIFY:-/usr/bin/identify}
photo=""
[ -x "$identify" ] && photo=$(largest_photo "$root/bench/data")
echo "bench editor-warp $("$bin" warp "$photo" "$rounds")"
