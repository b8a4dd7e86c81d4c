#!/usr/bin/env bash
# A batch resize run over the scripts/bench photos, each listed three times (JPEG 85, fit
# 800 x 600, aspect ratio kept, resampled, into an empty folder) by the batch engine with its
# save step, with one worker and with one worker per core, side by side with libvips'
# vipsthumbnail over the same set with VIPS_CONCURRENCY=1 and with its default threads.
#   bench/batch.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. Every side is timed as a whole process over the whole
# set (ours with its start and its header scan), and the four runs of a round follow each other,
# so a busy moment of the machine falls on every side alike; ROUNDS (default 5) rounds are run
# and the median of each side is printed. Prints:
#   bench batch ours1=<s> ours=<s> vips1=<s> vips=<s> peak=<MB> limit=<MB> photos=<n>
#   bench batch zeroing ours1=<%> ours=<%>
#   bench batch psnr ours=<dB> vips=<dB>
#   bench batch bombs <file> <road> peak=<MB> seconds=<s> read|refused
# peak is the resident peak of our per-core run; limit is the picture budget the workers share.
# zeroing is the share of the time of our one-worker and per-core runs that perf finds in memset.
# psnr is the mean over the photos of each side's result against a full-size decode resized with
# ImageMagick's Lanczos filter to the same size (the reference), both taken as 8-bit RGB.
# The bombs lines come from tiny files the benchmark makes itself, whose pictures are as large as
# the loader allows (valid ones, and JPEGs cut short), and a progressive photo whose last bytes
# are cut: each taken through every road a picture file takes, then eight at once in the
# thumbnails and in a batch run; peak is the growth of the resident peak of the process that
# took it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-5}

source "$root/bench/lib/build.sh"
bench_build bench_batch

# shellcheck source=bench/lib/photos.sh
source "$root/bench/lib/photos.sh"
data="$root/bench/data"
require_photos "$data"
work=$(mktemp -d /tmp/lumarind-bench-batch.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The set: every photo three times, under names of its own so no result replaces another.
mkdir -p "$work/set"
for copy in a b c; do
  for f in "$data"/*.jpg; do ln -s "$f" "$work/set/$(basename "$f" .jpg)-$copy.jpg"; done
done
photos=$(find "$work/set" -name '*.jpg' | wc -l)

vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
[ -n "$vipsthumbnail" ] || echo "vipsthumbnail is missing (apt-get install -y libvips-tools); our figures only" >&2

# Runs a command as a whole process into an empty folder $2; prints its wall time in seconds.
timed() {
  local out=$1 t0 t1
  shift
  rm -rf "$out"
  mkdir -p "$out"
  t0=$(date +%s%N)
  "$@" >"$work/last" 2>/dev/null
  t1=$(date +%s%N)
  awk -v ns=$(( t1 - t0 )) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours1" >"$work/ours" >"$work/vips1" >"$work/vips"
peak="" limit=""
for _ in $(seq "$rounds"); do
  timed "$work/out-ours1" "$bin" run "$work/set" "$work/out-ours1" 1 >>"$work/ours1"; echo >>"$work/ours1"
  timed "$work/out-ours" "$bin" run "$work/set" "$work/out-ours" 0 >>"$work/ours"; echo >>"$work/ours"
  read -r _ p l <"$work/last"
  if [ -z "$peak" ] || [ "${p%.*}" -gt "${peak%.*}" ]; then peak=$p; fi
  limit=$l
  if [ -n "$vipsthumbnail" ]; then
    VIPS_CONCURRENCY=1 timed "$work/out-vips1" "$vipsthumbnail" --size 800x600 \
      -o "$work/out-vips1/%s.jpg[Q=85]" "$work/set"/*.jpg >>"$work/vips1"; echo >>"$work/vips1"
    timed "$work/out-vips" "$vipsthumbnail" --size 800x600 -o "$work/out-vips/%s.jpg[Q=85]" "$work/set"/*.jpg \
      >>"$work/vips"; echo >>"$work/vips"
  fi
done
ours1=$(median <"$work/ours1")
ours=$(median <"$work/ours")
vips1="" vips=""
if [ -n "$vipsthumbnail" ]; then
  vips1=$(median <"$work/vips1")
  vips=$(median <"$work/vips")
fi
echo "bench batch ours1=$ours1 ours=$ours vips1=$vips1 vips=$vips peak=$peak limit=$limit photos=$photos"

# The share of our runs' time spent clearing memory (memset, as sampled by perf), with one worker
# and with one worker per core. Pixel blocks are written whole by what fills them and are not
# cleared first; what remains is memory that must start at zero (a progressive JPEG's
# coefficients).
perf=$(command -v perf || true)
if [ -n "$perf" ] && "$perf" record -q -o "$work/perf.probe" true >/dev/null 2>&1; then
  zeroing() {
    rm -rf "$work/out-perf"
    mkdir -p "$work/out-perf"
    "$perf" record -q -F 1999 -o "$work/perf.data" "$bin" run "$work/set" "$work/out-perf" "$1" >/dev/null 2>&1
    "$perf" report -i "$work/perf.data" --no-children --sort symbol --stdio 2>/dev/null |
      awk '/memset/ { sub("%", "", $1); share += $1 } END { printf "%.1f%%", share }'
  }
  echo "bench batch zeroing ours1=$(zeroing 1) ours=$(zeroing 0)"
else
  echo "perf is missing or not allowed here (apt-get install -y linux-perf); no zeroing line" >&2
fi

# Quality against the reference, over the first copy of each photo.
convert=/usr/bin/convert compare=/usr/bin/compare
if [ -x "$convert" ] && [ -x "$compare" ]; then
  sum_ours=0 sum_vips=0 n=0
  for f in "$data"/*.jpg; do
    name=$(basename "$f" .jpg)-a.jpg
    ours_out="$work/out-ours/$name"
    [ -e "$ours_out" ] || continue
    size=$("$convert" "$ours_out" -format '%wx%h' info:)
    "$convert" "$f" -colorspace sRGB -filter Lanczos -resize "$size!" "$work/ref.png"
    p_ours=$("$compare" -metric PSNR "$work/ref.png" "$ours_out" null: 2>&1 || true)
    p_vips=0
    if [ -e "$work/out-vips/$name" ]; then
      vsize=$("$convert" "$work/out-vips/$name" -format '%wx%h' info:)
      [ "$vsize" = "$size" ] || "$convert" "$f" -colorspace sRGB -filter Lanczos -resize "$vsize!" "$work/ref.png"
      p_vips=$("$compare" -metric PSNR "$work/ref.png" "$work/out-vips/$name" null: 2>&1 || true)
    fi
    sum_ours=$(awk -v a="$sum_ours" -v b="${p_ours%% *}" 'BEGIN { print a + b }')
    sum_vips=$(awk -v a="$sum_vips" -v b="${p_vips%% *}" 'BEGIN { print a + b }')
    n=$(( n + 1 ))
  done
  if [ $n -gt 0 ]; then
    awk -v a="$sum_ours" -v b="$sum_vips" -v n=$n 'BEGIN { printf "bench batch psnr ours=%.2f vips=%.2f\n", a / n, b / n }'
  fi
fi

"$bin" bombs "$work/bombs" 2>/dev/null
