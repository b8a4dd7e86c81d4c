#!/usr/bin/env bash
# Picture files with a long tail after the picture, JPEGs whose frame header or scans stand past
# long runs of segments, files whose picture is cut short and followed by zeros, files made long
# inside by chunks, empty deflate blocks, clear codes, RLE codes or a strip's byte count, and an
# RLE picture in its longest legal form: what a size read, a whole decode and a reduced decode
# cost in memory and time, side by side with vipsthumbnail, ImageMagick's identify and (for a
# JPEG) djpeg on the same file; and progressive photos with long runs of zeros before their
# restart markers, and JPEGs with a great many APP1 segments, each beside the plain photo.
#   bench/tails.sh [FILE...]
# FILE names files of the lists below to read, in place of those of the first list.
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
#                                     (refused)
#   com.jpg                           prog.jpg with 512 MiB of comment segments (8192 of the
#                                     longest) after its start marker
#   frame240.jpg                      photo.jpg with a frame header of 16000 x 15000 (240 MP), cut
#                                     after its scan header and followed by zeros to 1 GiB: its
#                                     rows decode from the zeros, and it is refused once they are
#                                     decoded, as no end marker follows them
#   bl-cut-zeros.jpg                  photo.jpg (baseline: one scan) cut a third into its scan's
#                                     data and followed by zeros to 1 GiB, without its end marker:
#                                     its rows take some of the zeros as data (refused)
#   bl-noend-zeros.jpg                photo.jpg without its end marker, followed by zeros to 1 GiB
#                                     (sparse; refused)
#   ar-ff-end.jpg                     the picture as an arithmetic-coded progressive JPEG (as
#                                     cjpeg -progressive -arithmetic writes it) with 4 MiB and
#                                     150,372 fill bytes (0xFF) before its end marker: more loose
#                                     bytes than a read allows (refused)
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
# (bench_tails make writes the last seven.) A file marked refused is refused by every road but the
# size read, which reads its header alone.
# These are made from the picture brought to 2000 x 1500 and 4000 x 3000, when they are read:
#   rst-2000.jpg rst-4000.jpg         the picture as a progressive JPEG with a restart marker every
#                                     row of blocks (as cjpeg -progressive -restart 1 writes it);
#                                     rst-W.jpg is W x 3W/4 for any W
#   rst-2000-gaps-2m.jpg              rst-2000.jpg with 2,000,000 zeros (holes) before each restart
#                                     marker (2.6 GB, sparse)
#   rst-4000-gaps-2m.jpg              rst-4000.jpg so (5.2 GB, sparse); rst-W-gaps-N.jpg takes any N
#   rst-4000-gaps-120k.jpg            the same with 120,000 zeros (316 MB)
#   rst-4000-gaps-60k.jpg             the same with 60,000 zeros
#   app1-30000.jpg                    rst-2000.jpg with 30,000 APP1 segments of 65,535 bytes, their
#                                     bodies holes, after its start marker (2 GB, sparse)
#   app1-131070.jpg                   the same with 131,070 of them (8 GiB); app1-N.jpg takes any N
#   bl-2000.jpg bl-4000.jpg           the picture as a baseline JPEG with a restart marker every
#                                     row of blocks (as cjpeg -restart 1 writes it)
#   bl-2000-hole-1g.jpg               bl-2000.jpg with 1 GiB of zeros (a hole) before its first
#                                     restart marker
#   bl-4000-gaps-20m.jpg              bl-4000.jpg with 20,000,000 zeros before each restart marker
#                                     (3.7 GB, sparse)
#   rst-4000-acgaps-2m.jpg            rst-4000.jpg with 2,000,000 zeros before each restart marker
#                                     of its scans of AC coefficients alone
#   rst-2000-empty-100000.jpg         rst-2000.jpg with 100,000 empty refinement scans of its
#                                     first component's DC coefficients before its end
#   rstb-2000.jpg rstb-4000.jpg       the picture as a progressive JPEG with a restart marker after
#                                     every block
#   rstb-2000-repeat-100.jpg          rstb-2000.jpg with each restart interval filled with zeros
#                                     to 95 % of what its scan's data may take, its last scan then
#                                     repeated 100 times (1.3 GB)
#   rstb-4000-fill-90.jpg             rstb-4000.jpg with each restart interval filled to 90 %
#   xmp-128.jpg                       rst-2000.jpg with EXIF, a 4 MiB ICC profile and 128 MiB of
#                                     Extended XMP as exiftool writes it (sparse), a file that
#                                     reads
#   pr-2000.jpg pr-4000.jpg           the picture as a progressive JPEG (cjpeg -progressive)
#   pr-2000-newbits-250.jpg           pr-2000.jpg cut after its DC scan, then 250 first scans of
#                                     its brightness's AC coefficients each sending a bit of one
#                                     coefficient that no scan before it sent and its band's others
#                                     again (bands 63 to 63, 62 to 63 ... at bit 13, then bit 12 ...),
#                                     their zeros decoding at 31 bits a coefficient (1.45 GB, sparse)
#   pr-2000-newbits-257.jpg           the same with 257 such scans
#   pr-4000-newfill99-250.jpg         the same of pr-4000.jpg, each scan's zeros 99 % of the most
#                                     its band may take
#   rst-2000-newfill95-256.jpg        the same of rst-2000.jpg, 256 scans, each restart interval
#                                     filled to 95 % of its share
#   pr444-4000.jpg                    the picture as a progressive JPEG without subsampling
#                                     (cjpeg -progressive -sample 1x1)
#   pr444-4000-firsts-13.jpg          pr444-4000.jpg cut after its DC scan, then for each bit from
#                                     13 down to 0 a first scan of each component's AC coefficients
#                                     1 to 63 from that bit (each but a component's first sending
#                                     every coefficient's bits again to add one bit, where a
#                                     refinement would send it): 42 scans, their zeros decoding at
#                                     31 bits a coefficient (1.9 GB, sparse)
#   pr444-4000-firsts-0.jpg           the same with bit 0 alone: the costliest first scans a file of
#                                     the picture may have (138 MB, sparse)
#   eleven444-4000.jpg                the picture without subsampling at quality 90 in 44 scans that
#                                     send each coefficient from bit 10, the highest libjpeg's
#                                     encoder starts from (the DC coefficients, each component's AC
#                                     coefficients 1 to 63 and their 10 refinements, then the DC
#                                     coefficients' refinements)
#   most444-4000.jpg                  eleven444-4000.jpg with each component's first AC scan
#                                     replaced by a first scan from bit 13 and refinements of bits
#                                     13, 12 and 11 in runs of ends of band: the legal file whose
#                                     scans decode the most, each AC coefficient 14 times, with the
#                                     same pixels
#   pr444-4000-widen0.jpg             pr444-4000.jpg cut after its DC scan, then for each component
#                                     first scans from bit 0 of its AC bands 63 to 63, 62 to 63 ...
#                                     1 to 63, each sending one coefficient no scan before it sent
#                                     and its band's others again, their zeros decoding at 2 bits a
#                                     coefficient: 190 scans (284 MB, sparse)
#   pr444-4000-widen0z.jpg            the same, its zeros decoding in runs of 16 at a bit a run
#                                     (11 MB, sparse)
#   pr-4000-resent-17.jpg             pr-4000.jpg followed by 17 rounds of a first scan of its
#                                     brightness's AC coefficients 1 to 63 from bit 13 and its 13
#                                     refinements, in runs of ends of band that send nothing new:
#                                     238 scans more, the picture unchanged
#   armost444-4000.jpg                eleven444-4000.jpg's 44 scans coded arithmetically: the legal
#                                     arithmetic file the arithmetic files below are read beside
#   arp-4000.jpg arp444-4000.jpg      the picture as a progressive JPEG coded arithmetically
#                                     (libjpeg's simple progression with arith_code, as cjpeg
#                                     -progressive -arithmetic writes it), arp444 without
#                                     subsampling
#   arp-4000-resent-17.jpg            arp-4000.jpg so, its 238 resent scans without data
#   arp444-4000-widen0.jpg            arp444-4000.jpg so, its 190 widening scans without data
# (any of these takes any width and count in its name)
# and, each with its own whole decode beside its box decode (the share of CPU time the box decode
# takes is printed):
#   noise100-4000.jpg noise99-4000.jpg  4000 x 3000 of noise at quality 100 or 99, progressive,
#                                     without subsampling (cjpeg -quality 100 -progressive
#                                     -sample 1x1): the densest photos encoders write
# and one read only when named (bench/tails.sh app1-1048560.jpg), which takes a while to write
# (a block of the disk for each segment, 4 GB) and minutes to read from a cold cache:
#   app1-1048560.jpg                  the same with 1,048,560 of them (64 GiB)
# A file of these lists runs after its plain photo (rst-W.jpg, bl-W.jpg, rstb-W.jpg, pr-W.jpg,
# pr444-W.jpg, arp-W.jpg, arp444-W.jpg; eleven444-W.jpg for most444-W.jpg; rst-2000.jpg for
# app1-N.jpg and xmp-N.jpg), and a file whose scans send again what earlier scans sent
# (NAME-W-widen0.jpg, NAME-W-widen0z.jpg, NAME-W-resent-N.jpg) also after the legal file of most
# decodes of its coding (most444-W.jpg for a Huffman-coded file, armost444-W.jpg for an
# arithmetic one, arp and arp444); each is added to a run that names the file without it.
# Each road of ours runs in a process of its own (bench_tails size|whole|sized|box FILE: the
# decode to cover 800 x 600, and the reduced decode for a 160 x 120 box), and so does each tool:
# djpeg -outfile /dev/null FILE (a JPEG; its exit status 2, a picture read with warnings, counts
# as read), vipsthumbnail FILE -s 160x120 and identify FILE. BENCH_BUILD names a release build
# folder with the benchmarks (scripts/bench passes it); without it one is made in build/bench.
# ROUNDS (default 1) runs of each are made and the fastest kept, with its resident peak and CPU
# time. Prints a table, one line a file and road:
#   bench tails <file> <road> status=<codec status> peak=<MB> seconds=<s> cpu=<s>
# and for each file whether the size read and the whole decode stay under 200 MB and take no
# longer than vipsthumbnail:
#   bench tails <file> bounds size=<ok|over> whole=<ok|over>
# and for each file of the second list how far each road's time is from its plain photo's, the box
# decode's peak and, when it ran cold, the slowest cold road, and whether each road answers within
# 1 s of the plain photo, the box decode stays under 100 MB and each cold road takes 2 s at most:
#   bench tails <file> goal beside=<plain> size=<+s> whole=<+s> sized=<+s> box=<+s> boxpeak=<MB>
#     [cold=<s>] met=<yes|no>
# and for each file whose scans send again what earlier scans sent how far each road's CPU time is
# from that of the legal file of most decodes of its coding, and whether each road answers (reads
# or refuses the file) within 0.5 s of CPU time of that file's, which read on that road:
#   bench tails <file> goal beside=<most444-W.jpg|armost444-W.jpg> size=<+s> whole=<+s> sized=<+s>
#     box=<+s> met=<yes|no>
# and for each noise file the CPU time of its box decode beside its whole decode's:
#   bench tails <file> box-share box=<cpu s> whole=<cpu s> share=<box / whole>
# The files COLD names (default app1-1048560.jpg) run again from a cold cache, each road and tool
# after the page cache is dropped (echo 3 > /proc/sys/vm/drop_caches, as root) and the program
# itself loaded again: their rows are <road>/cold. Where the cache cannot be dropped this is said
# and those runs are left out.
# A run stopped at TIMEOUT seconds (default 300; COLD_TIMEOUT for a cold run, default TIMEOUT)
# shows status=timeout. Each run may take MEMORY_CAP MiB of address space (default 4096), so that
# a tool that keeps every segment it passes (vipsthumbnail keeps the APP1 segments) fails there
# instead of taking the machine's memory: such a run shows as refused. The figures are printed, never judged by the exit status.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-1}
limit=${TIMEOUT:-300}
cold_limit=${COLD_TIMEOUT:-$limit}
cap_kb=$((${MEMORY_CAP:-4096} * 1024))
cold_files=" ${COLD-app1-1048560.jpg} "

source "$root/bench/lib/build.sh"
bench_build bench_tails

convert=/usr/bin/convert identify=/usr/bin/identify
vipsthumbnail=$(command -v /usr/bin/vipsthumbnail || command -v vipsthumbnail || true)
[ -n "$vipsthumbnail" ] || echo "vipsthumbnail is missing (apt-get install -y libvips-tools); no vips column" >&2
djpeg=$(command -v /usr/bin/djpeg || command -v djpeg || true)
[ -n "$djpeg" ] || echo "djpeg is missing (apt-get install -y libjpeg-turbo-progs); no djpeg column" >&2
timer=/usr/bin/time
[ -x "$timer" ] || { echo "/usr/bin/time is missing (apt-get install -y time)" >&2; exit 1; }

work=$(mktemp -d /tmp/lumarind-bench-tails.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The files to read: the first list, or those named (each file of the second list after its
# plain photo).
files=(photo.jpg tail.jpg photo.png tail.png photo.gif tail.gif app.jpg app-tail.jpg start.jpg prog.jpg
  noend-tail.jpg com.jpg frame240.jpg bl-cut-zeros.jpg bl-noend-zeros.jpg ar-ff-end.jpg rle4.bmp
  chunks.png deflate.png clears.gif strip.tif rle8-runs.bmp rle8-moves.bmp rle8-pixels.bmp
  rst-2000.jpg rst-2000-gaps-2m.jpg rst-4000.jpg rst-4000-gaps-2m.jpg rst-4000-gaps-120k.jpg
  rst-4000-gaps-60k.jpg app1-30000.jpg app1-131070.jpg
  bl-2000.jpg bl-2000-hole-1g.jpg bl-4000.jpg bl-4000-gaps-20m.jpg rst-4000-acgaps-2m.jpg
  rst-2000-empty-100000.jpg rstb-2000.jpg rstb-2000-repeat-100.jpg rstb-4000.jpg rstb-4000-fill-90.jpg
  xmp-128.jpg pr-2000.jpg pr-2000-newbits-250.jpg pr-2000-newbits-257.jpg pr-4000.jpg
  pr-4000-newfill99-250.jpg rst-2000-newfill95-256.jpg pr444-4000.jpg pr444-4000-firsts-13.jpg
  pr444-4000-firsts-0.jpg eleven444-4000.jpg most444-4000.jpg pr444-4000-widen0.jpg
  pr444-4000-widen0z.jpg pr-4000-resent-17.jpg armost444-4000.jpg arp-4000.jpg
  arp-4000-resent-17.jpg arp444-4000.jpg arp444-4000-widen0.jpg noise100-4000.jpg noise99-4000.jpg)
# The plain photo of a file of the second list; nothing for any other file.
plain_of() {
  case $1 in
    # The widening scans of NAME-W-widen0.jpg and NAME-W-widen0z.jpg follow NAME-W.jpg's DC scan.
    pr-[1-9]*-widen0*.jpg | pr444-[1-9]*-widen0*.jpg | arp-[1-9]*-widen0*.jpg | \
      arp444-[1-9]*-widen0*.jpg)
      echo "${1%-*}.jpg" ;;
    pr444-[1-9]*-resent-[1-9]*.jpg | arp-[1-9]*-resent-[1-9]*.jpg | arp444-[1-9]*-resent-[1-9]*.jpg)
      echo "${1%-*-*}.jpg" ;;
    most444-[1-9]*.jpg) echo "eleven444-${1#most444-}" ;;
    rst-[1-9]*-*-[1-9]*.jpg | rstb-[1-9]*-*-[1-9]*.jpg | bl-[1-9]*-*-[1-9]*.jpg | pr-[1-9]*-*-[1-9]*.jpg)
      echo "${1%-*-*}.jpg" ;;
    # The first scans of pr444-W-firsts-B.jpg start from bit B down to bit 0, which B may be.
    pr444-[1-9]*-firsts-[0-9]*.jpg) echo "${1%-*-*}.jpg" ;;
    app1-[1-9]*.jpg | xmp-[1-9]*.jpg) echo rst-2000.jpg ;;
  esac
}
# The legal file of most decodes of the coding of a file whose scans send again what earlier
# scans sent (most444-W.jpg for Huffman, armost444-W.jpg for arithmetic, of the file's width);
# nothing for any other file.
most_of() {
  local width=${1#*-}
  width=${width%%-*}
  case $1 in
    pr-[1-9]*-widen0*.jpg | pr444-[1-9]*-widen0*.jpg | pr-[1-9]*-resent-[1-9]*.jpg | \
      pr444-[1-9]*-resent-[1-9]*.jpg)
      echo "most444-$width.jpg" ;;
    arp-[1-9]*-widen0*.jpg | arp444-[1-9]*-widen0*.jpg | arp-[1-9]*-resent-[1-9]*.jpg | \
      arp444-[1-9]*-resent-[1-9]*.jpg)
      echo "armost444-$width.jpg" ;;
  esac
}
# add FILE: FILE to the run, after its plain photo and its legal file of most decodes (and theirs).
add() {
  local before
  for before in "$(plain_of "$1")" "$(most_of "$1")"; do
    [ -z "$before" ] || add "$before"
  done
  [[ " ${files[*]} " == *" $1 "* ]] || files+=("$1")
}
if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do add "$f"; done
fi

# picture W H OUT: the first scripts/bench photo brought to W x H, else a made-up pattern, as the
# file OUT (of the type its name gives).
source=$(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort | head -n 1 || true)
picture() {
  if [ -n "$source" ]; then
    "$convert" "$source" -resize "$1x$2^" -gravity center -extent "$1x$2" -quality 90 "$3"
  else
    "$convert" -seed 7 -size "$1x$2" plasma:fractal -quality 90 "$3"
  fi
}
picture 1600 1200 "$work/photo.jpg"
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
# The baseline photo cut a third into its scan's data (its only scan, which ends before the end
# marker), then zeros, as a download into a file filled in advance leaves it; and the whole photo
# without its end marker followed by zeros.
data=$((scan + 2 + hi * 256 + lo))
head -c $((data + ($(wc -c <"$work/photo.jpg") - 2 - data) / 3)) "$work/photo.jpg" >"$work/bl-cut-zeros.jpg"
truncate -s 1G "$work/bl-cut-zeros.jpg"
head -c -2 "$work/photo.jpg" >"$work/bl-noend-zeros.jpg"
truncate -s 1G "$work/bl-noend-zeros.jpg"
# The picture as an arithmetic-coded progressive JPEG with 4 MiB and 150,372 fill bytes (0xFF)
# before its end marker.
"$bin" make arith-progressive "$work/photo.png" "$work/arith.jpg"
{
  head -c -2 "$work/arith.jpg"
  head -c $((4 * 1024 * 1024 + 150372)) /dev/zero | tr '\0' '\377'
  printf '\xff\xd9'
} >"$work/ar-ff-end.jpg"
rm "$work/arith.jpg"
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
# The files of the second list in this run: the plain photos first, as the others are made from them.
for f in "${files[@]}"; do
  [[ $f =~ ^(rst|rstb|bl|pr|pr444|arp|arp444|eleven444|armost444|noise[0-9]+)-([0-9]+)\.jpg$ ]] || continue
  width=${BASH_REMATCH[2]}
  case ${BASH_REMATCH[1]} in
    rst) kind=restarts ;;
    rstb) kind=block-restarts ;;
    bl) kind=baseline-restarts ;;
    pr) kind=progressive ;;
    pr444) kind=progressive-444 ;;
    arp) kind=arith-progressive ;;
    arp444) kind=arith-progressive-444 ;;
    eleven444) kind=eleven-444 ;;
    armost444) kind=arith-eleven-444 ;;
    noise*) kind="noise=${BASH_REMATCH[1]#noise}" ;;
  esac
  picture "$width" $((width * 3 / 4)) "$work/picture.png"
  "$bin" make "$kind" "$work/picture.png" "$work/$f"
  rm "$work/picture.png"
done
for f in "${files[@]}"; do
  case $f in
    *-[1-9]*-widen0.jpg | *-[1-9]*-widen0z.jpg)
      kind=${f%.jpg}
      "$bin" make "${kind##*-}" "$work/$(plain_of "$f")" "$work/$f"
      ;;
    most444-[1-9]*.jpg) "$bin" make most "$work/$(plain_of "$f")" "$work/$f" ;;
    rst-[1-9]*-*-[1-9]*.jpg | rstb-[1-9]*-*-[1-9]*.jpg | bl-[1-9]*-*-[1-9]*.jpg | pr-[1-9]*-*-[1-9]*.jpg | \
      pr444-[1-9]*-firsts-[0-9]*.jpg | pr444-[1-9]*-resent-[1-9]*.jpg | arp-[1-9]*-resent-[1-9]*.jpg | \
      arp444-[1-9]*-resent-[1-9]*.jpg)
      # KIND and N of NAME-W-KIND-N.jpg; N may end in k (thousands), m (millions) or g (GiB).
      kind=${f%-*}
      kind=${kind##*-}
      count=${f##*-}
      count=${count%.jpg}
      count=${count/k/000}
      count=${count/m/000000}
      [[ $count != *g ]] || count=$((${count%g} << 30))
      "$bin" make "$kind=$count" "$work/$(plain_of "$f")" "$work/$f"
      ;;
    app1-[1-9]*.jpg | xmp-[1-9]*.jpg)
      count=${f#*-}
      "$bin" make "${f%%-*}=${count%.jpg}" "$work/rst-2000.jpg" "$work/$f"
      ;;
  esac
done

# Runs a command as a process of its own, at most $limit seconds; prints "<peak MB> <seconds>
# <exit status> <CPU seconds>" (status 124 when stopped at the limit). With cold=1 the page cache is dropped
# first and the command's program loaded again (run on an empty input), so that only the file
# is read from the disk.
cold=0
measure() {
  local status=0 kb seconds time_limit=$limit
  if [ "$cold" -eq 1 ]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
    timeout 10 "$1" </dev/null >/dev/null 2>&1 || true
    time_limit=$cold_limit
  fi
  (
    ulimit -v "$cap_kb"
    exec "$timer" -f '%M %e %U %S' -o "$work/time" timeout "$time_limit" "$@"
  ) >"$work/out" 2>/dev/null || status=$?
  # time writes "Command exited with non-zero status N" first when the command failed.
  read -r kb seconds user system < <(tail -n 1 "$work/time")
  awk -v kb="$kb" -v s="$seconds" -v st="$status" -v u="$user" -v y="$system" \
    'BEGIN { printf "%.0f %.2f %d %.2f\n", kb / 1024, s, st, u + y }'
}

# The best of $rounds runs: "<peak MB> <seconds> <exit status> <CPU seconds>" of the fastest, and the output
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

for f in "${files[@]}"; do
  [ -f "$work/$f" ] || { echo "tails.sh: no file $f in the list" >&2; exit 2; }
done

# Each row's figures by "<file> <road>".
declare -A status_of=() peak_of=() secs_of=() cpu_of=()
# row FILE ROAD STATUS MB SECONDS CPU: prints the row and keeps its figures.
row() {
  printf '%-26s %-14s %-20s %9s %9s %9s\n' "$@"
  echo "bench tails $1 $2 status=$3 peak=$4 seconds=$5 cpu=$6" >>"$work/lines"
  status_of["$1 $2"]=$3 peak_of["$1 $2"]=$4 secs_of["$1 $2"]=$5 cpu_of["$1 $2"]=$6
}
# A tool's outcome by its exit status.
outcome() {
  case $1 in
    0) echo read ;;
    124) echo timeout ;;
    *) echo refused ;;
  esac
}
# run FILE SUFFIX: each road of ours and each tool on FILE, its rows' roads ending in SUFFIX.
run() {
  local f=$1 road mb s st cpu status
  for road in size whole sized box; do
    read -r mb s st cpu < <(best "$bin" "$road" "$work/$f")
    if [ "$st" -eq 124 ]; then
      status=timeout
    else
      status=$(awk '{ print $1 }' "$work/out")
    fi
    row "$f" "$road$2" "$status" "$mb" "$s" "$cpu"
  done
  if [ -n "$djpeg" ] && [[ $f == *.jpg ]]; then
    read -r mb s st cpu < <(best "$djpeg" -outfile /dev/null "$work/$f")
    [ "$st" -ne 2 ] || st=0
    row "$f" "djpeg$2" "$(outcome "$st")" "$mb" "$s" "$cpu"
  fi
  if [ -n "$vipsthumbnail" ]; then
    read -r mb s st cpu < <(best "$vipsthumbnail" "$work/$f" -s 160x120 -o "$work/vips-out.jpg")
    row "$f" "vips$2" "$(outcome "$st")" "$mb" "$s" "$cpu"
  fi
  read -r mb s st cpu < <(best "$identify" "$work/$f")
  row "$f" "identify$2" "$(outcome "$st")" "$mb" "$s" "$cpu"
}
# The bounds of FILE's size read or whole decode ($2): under 200 MB, and no longer than
# vipsthumbnail (when it is there).
verdict() {
  awk -v mb="${peak_of[$1 $2]}" -v s="${secs_of[$1 $2]}" -v v="${secs_of[$1 vips]:-}" \
    'BEGIN { print (mb >= 200 || (v != "" && s > v)) ? "over" : "ok" }'
}
# The goal of FILE of the second list beside its plain photo $2: each road answered within 1 s of
# the plain photo's, the box decode under 100 MB, and each cold road (when they ran) in 2 s.
goal() {
  local f=$1 line="bench tails $1 goal beside=$2" met=yes road late worst=""
  for road in size whole sized box; do
    late=$(awk -v a="${secs_of[$f $road]}" -v b="${secs_of[$2 $road]}" 'BEGIN { printf "%+.2f", a - b }')
    line+=" $road=$late"
    if [ "${status_of[$f $road]}" = timeout ] || awk -v d="$late" 'BEGIN { exit !(d > 1) }'; then met=no; fi
  done
  line+=" boxpeak=${peak_of[$f box]}"
  if awk -v mb="${peak_of[$f box]}" 'BEGIN { exit !(mb >= 100) }'; then met=no; fi
  if [ -n "${secs_of[$f size/cold]:-}" ]; then
    for road in size whole sized box; do
      [ "${status_of[$f $road/cold]}" != timeout ] || met=no
      worst=$(awk -v a="${secs_of[$f $road/cold]}" -v b="${worst:-0}" 'BEGIN { print (a > b) ? a : b }')
    done
    line+=" cold=$worst"
    if awk -v s="$worst" 'BEGIN { exit !(s > 2) }'; then met=no; fi
  fi
  echo "$line met=$met" >>"$work/lines"
}

# The goal of FILE, whose scans send again what earlier scans sent, beside the legal file of most
# decodes of its coding $2: each road answered, read or refused, within 0.5 s of CPU time of that
# file's, which read on that road.
goal_most() {
  local f=$1 line="bench tails $1 goal beside=$2" met=yes road late
  for road in size whole sized box; do
    late=$(awk -v a="${cpu_of[$f $road]}" -v b="${cpu_of[$2 $road]}" 'BEGIN { printf "%+.2f", a - b }')
    line+=" $road=$late"
    if [ "${status_of[$f $road]}" = timeout ] || [ "${status_of[$2 $road]}" != Ok ] ||
      awk -v d="$late" 'BEGIN { exit !(d > 0.5) }'; then
      met=no
    fi
  done
  echo "$line met=$met" >>"$work/lines"
}

printf '%-26s %-14s %-20s %9s %9s %9s\n' file road status "peak MB" seconds "CPU s"
for f in "${files[@]}"; do
  run "$f" ""
  if [[ $cold_files == *" $f "* ]]; then
    if { sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
      cold=1
      run "$f" /cold
      cold=0
    else
      echo "bench tails $f cold skipped: the page cache cannot be dropped here (it needs root and a writable /proc/sys/vm/drop_caches)" >>"$work/lines"
    fi
  fi
  echo "bench tails $f bounds size=$(verdict "$f" size) whole=$(verdict "$f" whole)" >>"$work/lines"
  plain=$(plain_of "$f")
  [ -z "$plain" ] || goal "$f" "$plain"
  most=$(most_of "$f")
  [ -z "$most" ] || goal_most "$f" "$most"
  if [[ $f == noise* ]]; then
    awk -v f="$f" -v b="${cpu_of[$f box]}" -v w="${cpu_of[$f whole]}" 'BEGIN {
      printf "bench tails %s box-share box=%.2f whole=%.2f share=%.2f\n", f, b, w, (w > 0 ? b / w : 0)
    }' >>"$work/lines"
  fi
done
echo
cat "$work/lines"
