#!/usr/bin/env bash
# A batch run's resident peak as its number of pictures grows: 8, 64 and 256 copies of a 5640 x
# 3172 progressive JPEG of 4:4:4 sampling at quality 92, and of the same file cut at 60% of its
# length with an end marker put back, each fitted into 320 x 240 by the batch engine with its
# save step (JPEG 85) with one worker per core and with one worker, side by side with libvips'
# vipsthumbnail over the same set with its default threads and with VIPS_CONCURRENCY=1.
#   bench/memory.sh
# The photo is the scripts/bench photo of the most bytes (a made-up pattern without one) brought
# to 5640 x 3172 with a camera's grain, so that it is about 12.5 MB as a photo of that size is;
# the copies are links to it. BENCH_BUILD names a release build folder with the benchmarks (scripts/bench
# passes it); without it one is made in build/bench. COUNTS (default "8 64 256") sets the
# numbers of copies. Every run is a process of its own, at most TIMEOUT seconds (default 900),
# its resident peak and time taken by GNU time. Prints a table, then one line a file, count and
# side:
#   bench memory <whole|cut> <count> <ours|ours1|vips|vips1> peak=<MB> seconds=<s> <ok|failed|timeout>
# The figures are printed, never judged by the exit status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
counts=${COUNTS:-8 64 256}
limit=${TIMEOUT:-900}

source "$root/bench/lib/build.sh"
bench_build bench_batch

convert=/usr/bin/convert
vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
[ -n "$vipsthumbnail" ] || echo "vipsthumbnail is missing (apt-get install -y libvips-tools); no vips lines" >&2
timer=/usr/bin/time
[ -x "$timer" ] || { echo "/usr/bin/time is missing (apt-get install -y time)" >&2; exit 1; }

work=$(mktemp -d /tmp/lumarind-bench-memory.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The photo and its cut copy.
source=""
if [ -d "$root/bench/data" ]; then
  source=$(find "$root/bench/data" -maxdepth 1 -name '*.jpg' -printf '%s %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
fi
if [ -n "$source" ]; then
  "$convert" "$source" -resize '5640x3172!' "$work/base.miff"
else
  "$convert" -seed 7 -size 5640x3172 plasma:fractal "$work/base.miff"
fi
"$convert" "$work/base.miff" -seed 1 -attenuate 0.42 +noise Gaussian -sampling-factor 1x1 -quality 92 \
  -interlace Plane "$work/whole.jpg"
rm -f "$work/base.miff"
length=$(stat -c %s "$work/whole.jpg")
{
  head -c $(( length * 6 / 10 )) "$work/whole.jpg"
  printf '\xff\xd9'
} >"$work/cut.jpg"
echo "whole.jpg: $length bytes; cut.jpg: $(stat -c %s "$work/cut.jpg") bytes"

# Runs a command as a process of its own, at most $limit seconds, into the emptied folder
# $work/out; prints "<peak MB> <seconds> <ok|failed|timeout>".
measure() {
  local status=0 kb seconds
  rm -rf "$work/out"
  mkdir -p "$work/out"
  "$timer" -f '%M %e' -o "$work/time" timeout "$limit" "$@" >/dev/null 2>&1 || status=$?
  # time writes "Command exited with non-zero status N" first when the command failed.
  read -r kb seconds < <(tail -n 1 "$work/time")
  awk -v kb="$kb" -v s="$seconds" -v st="$status" \
    'BEGIN { printf "%.0f %.2f %s\n", kb / 1024, s, st == 0 ? "ok" : st == 124 ? "timeout" : "failed" }'
}

printf '%-6s %6s %-6s %9s %9s %s\n' file copies side "peak MB" seconds status
for file in whole cut; do
  for count in $counts; do
    set="$work/set-$file-$count"
    mkdir -p "$set"
    for i in $(seq -w 1 "$count"); do ln -s "$work/$file.jpg" "$set/$file-$i.jpg"; done
    sides=(ours ours1)
    [ -n "$vipsthumbnail" ] && sides+=(vips vips1)
    for side in "${sides[@]}"; do
      case $side in
        ours) read -r mb s st < <(measure "$bin" run "$set" "$work/out" 0 320 240) ;;
        ours1) read -r mb s st < <(measure "$bin" run "$set" "$work/out" 1 320 240) ;;
        vips) read -r mb s st < <(measure "$vipsthumbnail" --size 320x240 -o "$work/out/%s.jpg[Q=85]" "$set"/*.jpg) ;;
        vips1)
          read -r mb s st < <(VIPS_CONCURRENCY=1 measure "$vipsthumbnail" --size 320x240 \
            -o "$work/out/%s.jpg[Q=85]" "$set"/*.jpg)
          ;;
      esac
      printf '%-6s %6s %-6s %9s %9s %s\n' "$file" "$count" "$side" "$mb" "$s" "$st"
      echo "bench memory $file $count $side peak=$mb seconds=$s $st" >>"$work/lines"
    done
    rm -rf "$set"
  done
done
echo
cat "$work/lines"
