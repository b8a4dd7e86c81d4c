#!/usr/bin/env bash
# Picture files with a long tail after the picture, JPEGs whose frame header or scans stand past
# long runs of segments, files whose picture is cut short and followed by zeros, files made long
# inside by chunks, empty deflate blocks, clear codes, RLE codes or a strip's byte count, and an
# RLE picture in its longest legal form: what a size read, a whole decode and a reduced decode
# cost in memory and time, side by side with vipsthumbnail and ImageMagick's identify on the
# same file.
#   bench/tails.sh [FILE...]
# FILE names files of the list below to read, in place of all of them.
# The files are made in a temporary folder from a 1600 x 1200 picture (the first scripts/bench
# photo resized, or a made-up pattern without one):
#   photo.jpg photo.png photo.gif     the picture itself
#   tail.jpg tail.png tail.gif        the same followed by zeros to 1 GiB (sparse: no disk taken)
#   app.jpg                           the JPEG with 6 APP2 segments of 60000 bytes after its start
#   app-tail.jpg                      the same followed by zeros to 1 GiB
#   start.jpg                         the first 12 bytes of the JPEG (its start and the start of
#                                     its APP0 segment) followed by zeros to 1 GiB
#   prog.jpg                          the picture as a progressive JPEG
#   noend-tail.jpg                    prog.jpg without its end marker, followed by zeros to 1 GiB
#   com.jpg                           prog.jpg with 512 MiB of comment segments (8192 of the
#                                     longest) after its start marker
#   frame240.jpg                      photo.jpg with a frame header of 16000 x 15000 (240 MP), cut
#                                     after its scan header and followed by zeros to 1 GiB
#   rle4.bmp                          a 151-byte RLE4 BMP of 3 x 2 with no end-of-picture code,
#                                     followed by zeros to 1 GiB
#   chunks.png                        photo.png with 4096 private chunks of 8,000,000 zeros (32 GB,
#                                     sparse) between its header chunk and the rest
#   deflate.png                       photo.png whose image data begins with 256 MiB of empty
#                                     deflate blocks
#   clears.gif                        photo.gif whose LZW data begins with 256 MiB of clear codes
#   strip.tif                         the picture as a TIFF of one deflate strip whose byte count
#                                     claims 2 GiB, in a sparse file of that length
#   rle8-runs.bmp                     an RLE8 BMP of 3 x 2 whose bottom row is followed by 64 MiB of
#                                     runs past that row's end (FF 05 over and over)
#   rle8-moves.bmp                    the same with 256 MiB of moves by (0, 0) in place of the runs
#   rle8-pixels.bmp                   1500 x 200 pixels of the picture as an RLE8 BMP in its longest
#                                     plain form: every pixel a run of one, every row ended by an
#                                     end-of-line code
# (bench_tails make writes the last seven.)
# Each road of ours runs in a process of its own (bench_tails size|whole|box FILE, the reduced
# decode for a 160 x 120 box), and so does each tool: vipsthumbnail FILE -s 160x120 and identify
# FILE. BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. ROUNDS (default 1) runs of each are made and the
# fastest kept, with its resident peak. Prints a table, one line a file and road:
#   bench tails <file> <road> status=<codec status> peak=<MB> seconds=<s>
# and for each file whether the size read and the whole decode stay under 200 MB and take no
# longer than vipsthumbnail:
#   bench tails <file> bounds size=<ok|over> whole=<ok|over>
# A run stopped at TIMEOUT seconds (default 300) shows status=timeout. The figures are printed,
# never judged by the exit status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-1}
limit=${TIMEOUT:-300}

source "$root/bench/lib/build.sh"
bench_build bench_tails

convert=/usr/bin/convert identify=/usr/bin/identify
vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
[ -n "$vipsthumbnail" ] || echo "vipsthumbnail is missing (apt-get install -y libvips-tools); no vips column" >&2
timer=/usr/bin/time
[ -x "$timer" ] || { echo "/usr/bin/time is missing (apt-get install -y time)" >&2; exit 1; }

work=$(mktemp -d /tmp/lumarind-bench-tails.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The picture: the first scripts/bench photo brought to 1600 x 1200, else a made-up pattern.
source=$(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort | head -n 1 || true)
if [ -n "$source" ]; then
  "$convert" "$source" -resize '1600x1200^' -gravity center -extent 1600x1200 -quality 90 "$work/photo.jpg"
else
  "$convert" -seed 7 -size 1600x1200 plasma:fractal -quality 90 "$work/photo.jpg"
fi
"$convert" "$work/photo.jpg" "$work/photo.png"
"$convert" "$work/photo.jpg" "$work/photo.gif"
for ext in jpg png gif; do
  cp "$work/photo.$ext" "$work/tail.$ext"
  truncate -s 1G "$work/tail.$ext"
done
# Six APP2 segments of 60000 bytes (each with its 2 length bytes: 0xEA62 = 60002) between the
# start marker and the rest of the JPEG: its frame header stands past 360000 bytes.
{
  head -c 2 "$work/photo.jpg"
  for _ in 1 2 3 4 5 6; do
    printf '\xff\xe2\xea\x62'
    head -c 60000 /dev/zero
  done
  tail -c +3 "$work/photo.jpg"
} >"$work/app.jpg"
cp "$work/app.jpg" "$work/app-tail.jpg"
truncate -s 1G "$work/app-tail.jpg"
head -c 12 "$work/photo.jpg" >"$work/start.jpg"
truncate -s 1G "$work/start.jpg"
"$convert" "$work/photo.jpg" -quality 90 -interlace Plane "$work/prog.jpg"
head -c -2 "$work/prog.jpg" >"$work/noend-tail.jpg"
truncate -s 1G "$work/noend-tail.jpg"
# 8192 comment segments of 65537 bytes (length 0xFFFF), made by doubling one.
{
  printf '\xff\xfe\xff\xff'
  head -c 65533 /dev/zero
} >"$work/segments"
for _ in $(seq 13); do
  cat "$work/segments" "$work/segments" >"$work/twice"
  mv "$work/twice" "$work/segments"
done
{
  head -c 2 "$work/prog.jpg"
  cat "$work/segments"
  tail -c +3 "$work/prog.jpg"
} >"$work/com.jpg"
rm "$work/segments"
# The offset of the first occurrence of the bytes $2 (a grep -P pattern) in file $1.
offset_of() {
  LC_ALL=C grep -obUaP "$2" "$1" | head -n 1 | cut -d: -f1
}
frame=$(offset_of "$work/photo.jpg" '\xff[\xc0-\xc2]')
scan=$(offset_of "$work/photo.jpg" '\xff\xda')
read -r hi lo < <(od -An -tu1 -j $((scan + 2)) -N 2 "$work/photo.jpg")
head -c $((scan + 2 + hi * 256 + lo)) "$work/photo.jpg" >"$work/frame240.jpg"
# Height 15000 (0x3A98) and width 16000 (0x3E80) after the frame header's length and precision.
printf '\x3a\x98\x3e\x80' | dd of="$work/frame240.jpg" bs=1 seek=$((frame + 5)) conv=notrunc status=none
truncate -s 1G "$work/frame240.jpg"
# BMP file and info headers (3 x 2, 4 bits, RLE4, its pixel data after 118 bytes and of no stated
# size), 16 grey entries, then two rows of three pixels each ended by an end of line, and 25 zeros.
{
  printf 'BM\x97\x00\x00\x00\x00\x00\x00\x00\x76\x00\x00\x00'
  printf '\x28\x00\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x04\x00\x02\x00\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00'
  for i in $(seq 0 15); do
    printf "\\x$(printf %02x $((i * 17)))%.0s" 1 2 3
    printf '\x00'
  done
  printf '\x03\x12\x00\x00\x03\x34\x00\x00'
  head -c 25 /dev/zero
} >"$work/rle4.bmp"
truncate -s 1G "$work/rle4.bmp"
"$bin" make chunks "$work/photo.png" "$work/chunks.png"
"$bin" make deflate "$work/photo.png" "$work/deflate.png"
"$bin" make clears "$work/photo.gif" "$work/clears.gif"
"$bin" make strip "$work/photo.png" "$work/strip.tif"
"$bin" make rle-runs - "$work/rle8-runs.bmp"
"$bin" make rle-moves - "$work/rle8-moves.bmp"
"$bin" make rle-pixels "$work/photo.png" "$work/rle8-pixels.bmp"

# Runs a command as a process of its own, at most $limit seconds; prints "<peak MB> <seconds>
# <exit status>" (status 124 when stopped at the limit).
measure() {
  local status=0 kb seconds
  "$timer" -f '%M %e' -o "$work/time" timeout "$limit" "$@" >"$work/out" 2>/dev/null || status=$?
  # time writes "Command exited with non-zero status N" first when the command failed.
  read -r kb seconds < <(tail -n 1 "$work/time")
  awk -v kb="$kb" -v s="$seconds" -v st="$status" 'BEGIN { printf "%.0f %.2f %d\n", kb / 1024, s, st }'
}

# The best of $rounds runs: "<peak MB> <seconds> <exit status>" of the fastest, and the output
# of its last run in $work/out.
best() {
  local b="" line
  for _ in $(seq "$rounds"); do
    line=$(measure "$@")
    if [ -z "$b" ] || awk -v a="$line" -v b="$b" 'BEGIN { split(a, x); split(b, y); exit !(x[2] < y[2]) }'; then
      b=$line
    fi
  done
  echo "$b"
}

files=(photo.jpg tail.jpg photo.png tail.png photo.gif tail.gif app.jpg app-tail.jpg start.jpg prog.jpg
  noend-tail.jpg com.jpg frame240.jpg rle4.bmp chunks.png deflate.png clears.gif strip.tif
  rle8-runs.bmp rle8-moves.bmp rle8-pixels.bmp)
[ $# -eq 0 ] || files=("$@")
for f in "${files[@]}"; do
  [ -f "$work/$f" ] || { echo "tails.sh: no file $f in the list" >&2; exit 2; }
done
printf '%-16s %-8s %-20s %9s %9s\n' file road status "peak MB" seconds
for f in "${files[@]}"; do
  path="$work/$f"
  declare -A peak=() secs=()
  for road in size whole box; do
    read -r mb s st < <(best "$bin" "$road" "$path")
    if [ "$st" -eq 124 ]; then
      status=timeout
    else
      status=$(awk '{ print $1 }' "$work/out")
    fi
    peak[$road]=$mb secs[$road]=$s
    printf '%-16s %-8s %-20s %9s %9s\n' "$f" "$road" "$status" "$mb" "$s"
    echo "bench tails $f $road status=$status peak=$mb seconds=$s" >>"$work/lines"
  done
  if [ -n "$vipsthumbnail" ]; then
    read -r mb s st < <(best "$vipsthumbnail" "$path" -s 160x120 -o "$work/vips-out.jpg")
    status=$([ "$st" -eq 0 ] && echo read || { [ "$st" -eq 124 ] && echo timeout || echo refused; })
    peak[vips]=$mb secs[vips]=$s
    printf '%-16s %-8s %-20s %9s %9s\n' "$f" vips "$status" "$mb" "$s"
    echo "bench tails $f vips status=$status peak=$mb seconds=$s" >>"$work/lines"
  fi
  read -r mb s st < <(best "$identify" "$path")
  status=$([ "$st" -eq 0 ] && echo read || { [ "$st" -eq 124 ] && echo timeout || echo refused; })
  printf '%-16s %-8s %-20s %9s %9s\n' "$f" identify "$status" "$mb" "$s"
  echo "bench tails $f identify status=$status peak=$mb seconds=$s" >>"$work/lines"
  # The bounds: under 200 MB, and no longer than vipsthumbnail (when it is there).
  verdict() {
    local over
    over=$(awk -v mb="${peak[$1]}" -v s="${secs[$1]}" -v v="${secs[vips]:-}" \
      'BEGIN { print (mb >= 200 || (v != "" && s > v)) ? "over" : "ok" }')
    echo "$over"
  }
  echo "bench tails $f bounds size=$(verdict size) whole=$(verdict whole)" >>"$work/lines"
  unset peak secs
done
echo
cat "$work/lines"
