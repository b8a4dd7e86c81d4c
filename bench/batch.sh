#!/usr/bin/env bash
# A batch resize run over the scripts/bench photos (JPEG 85, fit 800 x 600, aspect ratio kept,
# resampled, into an empty folder) by the batch engine with its save step, with one worker and
# with one worker per core, side by side with libvips' vipsthumbnail over the same set, run
# once over the whole set with VIPS_CONCURRENCY=1 and with its default threads.
#   bench/batch.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ROUNDS (default 3) passes are timed for each side and
# the best is kept. Prints:
#   bench batch ours1=<s> ours=<s> vips1=<s> vips=<s> peak=<MB> limit=<MB>
# peak is the resident peak of the per-core run; limit is 2 x workers x the largest photo
# decoded at 4 bytes a pixel.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_batch

# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
data="$root/bench/data"
require_photos "$data"
work=$(mktemp -d /tmp/lumarind-bench-batch.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Best time of ROUNDS runs of a command; the command's own output goes to $work/last.
best_of() {
  local best="" t0 t1 t
  for _ in $(seq "$rounds"); do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    t0=$(date +%s%N)
    "$@" >"$work/last" 2>/dev/null
    t1=$(date +%s%N)
    t=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# Our figures are the engine's own run time (the process start is not counted), best of ROUNDS.
ours_run() {
  local best="" line
  for _ in $(seq "$rounds"); do
    line=$("$bin" run "$data" "$work/out" "$1")
    if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
  done
  echo "$best"
}
one=$(ours_run 1)
all=$(ours_run 0)
read -r ours1 _ _ <<<"$one"
read -r ours peak limit <<<"$all"

vips1="" vips=""
vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
if [ -n "$vipsthumbnail" ]; then
  vips1=$(VIPS_CONCURRENCY=1 best_of "$vipsthumbnail" --size 800x600 -o "$work/out/%s.jpg[Q=85]" "$data"/*.jpg)
  vips=$(best_of "$vipsthumbnail" --size 800x600 -o "$work/out/%s.jpg[Q=85]" "$data"/*.jpg)
else
  echo "vipsthumbnail is missing (apt-get install -y libvips-tools); our figures only" >&2
fi
echo "bench batch ours1=$ours1 ours=$ours vips1=$vips1 vips=$vips peak=$peak limit=$limit"
