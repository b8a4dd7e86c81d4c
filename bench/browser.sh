#!/usr/bin/env bash
# The folder browser over a folder of 2,000 pictures, on the offscreen platform.
#   bench/browser.sh
# The folder is made once in bench/data/browser-pictures/ (not under version control): 100
# distinct pictures (1600 x 1200 JPEGs, every fifth an 800 x 600 PNG) made from the bench
# photos (bench/data/*.jpg, else the wallpaper photographs, else made up) and hard links to
# them for the rest. BENCH_BUILD names a release build folder (scripts/bench passes it);
# without it one is made in build/bench. Prints:
#   bench browserlist ours=<s> ls=<s>
#     FillList (the batch wizard's listing, window hidden; best of ROUNDS, default 3) against
#     `ls -l` of the same folder.
#   bench browserthumbs ours=<s> vips=<s> ours-pool=<s> vips-pool=<s> stall-ms=<n> gui-cpu-ms=<n> peak-mb=<n>
#     ours: the browsers' thumbnail code on one thread over every picture; vips:
#     VIPS_CONCURRENCY=1 vipsthumbnail --size 128 over the same files in one process;
#     ours-pool: the folder browser shown in "Large Icons" with its pool, from FillList to the
#     last thumbnail shown; vips-pool: the same vipsthumbnail command spread over one process
#     per core; stall-ms: the longest gap between the ticks of a 10 ms timer on the GUI thread
#     while the thumbnails fill in; gui-cpu-ms: the most CPU time the GUI thread itself spent
#     between two ticks (the part of a stall that is the program's, not the machine's other
#     load); peak-mb: the browser process's peak resident memory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}
count=2000

source "$root/bench/lib/build.sh"
bench_build bench_browser

data="$root/bench/data/browser-pictures"
mapfile -t sources < <(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort)
[ ${#sources[@]} -gt 0 ] || mapfile -t sources < <(find /usr/share/wallpapers /usr/share/backgrounds -type f \
  \( -iname '*.jpg' -o -iname '*.jpeg' \) -size +200k 2>/dev/null | sort | head -n 24)
"$bin" make "$data" "$count" "${sources[@]}"

home=$(mktemp -d /tmp/lumarind-bench-browser.XXXXXX)
trap 'rm -rf "$home"' EXIT
run() { HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$bin" "$@" 2>/dev/null; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

ours=$(run list "$data" "$rounds")
best=""
for _ in $(seq "$rounds"); do
  t0=$(date +%s%N)
  ls -l "$data" >/dev/null
  t1=$(date +%s%N)
  t=$(( t1 - t0 ))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
echo "bench browserlist ours=$ours ls=$(seconds "$best")"

# Thumbnails. Both sides read the files from the page cache: one untimed pass warms it.
out="$home/vips"
mkdir -p "$out"
cat "$data"/* >/dev/null
thumbs=$(run thumbs "$data")
t0=$(date +%s%N)
find "$data" -maxdepth 1 -type f -print0 | sort -z |
  VIPS_CONCURRENCY=1 xargs -0 -n "$count" -s 1048576 vipsthumbnail --size 128 -o "$out/%s.jpg"
t1=$(date +%s%N)
vips=$(seconds $(( t1 - t0 )))
read -r pool stall busy peak < <(run pool "$data")
cores=$(nproc)
t0=$(date +%s%N)
find "$data" -maxdepth 1 -type f -print0 | sort -z |
  VIPS_CONCURRENCY=1 xargs -0 -P "$cores" -n $(( (count + cores - 1) / cores )) vipsthumbnail --size 128 -o "$out/%s.jpg"
t1=$(date +%s%N)
vipspool=$(seconds $(( t1 - t0 )))
echo "bench browserthumbs ours=$thumbs vips=$vips ours-pool=$pool vips-pool=$vipspool stall-ms=$stall gui-cpu-ms=$busy peak-mb=$peak"
