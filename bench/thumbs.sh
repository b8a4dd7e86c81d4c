#!/usr/bin/env bash
# Filling the thumbnail strip for a folder of 200 photos of 12 megapixels, on one thread and on
# the strip's pool of one worker per core, side by side with libvips' vipsthumbnail --size 64 on
# the very same folder, with VIPS_CONCURRENCY=1 and with its default threads.
#   bench/thumbs.sh
# The photos are made once in bench/data/thumbs/ (not under version control) from the
# bench/data/*.jpg photographs that scripts/bench makes, resized to 4000 x 3000; without them
# from a made-up photo. BENCH_BUILD names a release build folder with the benchmarks
# (scripts/bench passes it); without it one is made in build/bench. ROUNDS (default 3) passes
# are timed for each side and the best is kept. Prints:
#   bench thumbs ours1=<s> ours=<s> vips1=<s> vips=<s>
# "ours" is the strip's own thumbnail code (reduced-size JPEG decode and the 64 x 64 draw)
# without the window; vipsthumbnail also writes its 200 small JPEGs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}
count=200

source "$root/bench/lib/build.sh"
bench_build bench_thumbs

data="$root/bench/data/thumbs"
mapfile -t sources < <(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort)
"$bin" make "$data" "$count" "${sources[@]}"

read -r ours1 ours < <("$bin" run "$data" "$rounds")

vips=""
vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
if [ -n "$vipsthumbnail" ]; then
  work=$(mktemp -d /tmp/lumarind-bench-thumbs.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  # The best of ROUNDS passes of vipsthumbnail over the folder, with VIPS_CONCURRENCY as given
  # (empty: its default threads).
  time_vips() {
    local best="" t0 t1 t
    for _ in $(seq "$rounds"); do
      rm -f "$work"/*.jpg
      t0=$(date +%s%N)
      if [ -n "$1" ]; then
        VIPS_CONCURRENCY=$1 "$vipsthumbnail" --size 64 -o "$work/%s.jpg" "$data"/*.jpg 2>/dev/null
      else
        "$vipsthumbnail" --size 64 -o "$work/%s.jpg" "$data"/*.jpg 2>/dev/null
      fi
      t1=$(date +%s%N)
      t=$(( t1 - t0 ))
      if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
  }
  vips1=$(time_vips 1)
  vips=$(time_vips "")
else
  echo "vipsthumbnail is missing (apt-get install -y libvips-tools); our figure only" >&2
fi

if [ -n "$vips" ]; then
  echo "bench thumbs ours1=$ours1 ours=$ours vips1=$vips1 vips=$vips"
else
  echo "bench thumbs ours1=$ours1 ours=$ours"
fi
