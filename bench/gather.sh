#!/usr/bin/env bash
# The copy step of the wizard's automatic loading over the scripts/bench photos: a quality-50
# JPEG preview copy of each photo, made by our preview copies on one worker per core, side by
# side with libvips making the same copies one photo at a time as a script would
# (`vips copy IN OUT.jpg[Q=50]` for each photo, with its default threads).
#   bench/gather.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ROUNDS (default 3) passes are timed for each side and
# the best is kept. Prints:
#   bench gather ours=<s> vips=<s>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}

source "$root/bench/lib/build.sh"
bench_build bench_gather

# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
data="$root/bench/data"
require_photos "$data"
work=$(mktemp -d /tmp/lumarind-bench-gather-vips.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Ours: the program's own time for the copy step, best of ROUNDS.
ours=""
for _ in $(seq "$rounds"); do
  t=$("$bin" run "$data" 0)
  if [ -z "$ours" ] || awk -v a="$t" -v b="$ours" 'BEGIN { exit !(a < b) }'; then ours=$t; fi
done

vips_copies() {
  for photo in "$data"/*.jpg; do
    "$vips" copy "$photo" "$work/$(basename "$photo")[Q=50]" 2>/dev/null
  done
}

vips_time=""
vips=$(command -v /usr/bin/vips || command -v vips || true)
if [ -n "$vips" ]; then
  best=""
  for _ in $(seq "$rounds"); do
    rm -f "$work"/*.jpg
    t0=$(date +%s%N)
    vips_copies
    t1=$(date +%s%N)
    t=$(( t1 - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  vips_time=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')
else
  echo "vips is missing (apt-get install -y libvips-tools); our figure only" >&2
fi
echo "bench gather ours=$ours vips=$vips_time"
