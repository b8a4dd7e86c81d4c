#!/usr/bin/env bash
# Listing a folder of 2,000 pictures into the folder browser's rows (FillList, which the batch
# wizard calls on the GUI thread) side by side with `ls -l` of the very same folder.
#   bench/browser.sh
# The folder is made once in bench/data/browser/ (not under version control) from hard links to
# the thumbnail strip benchmark's photos (bench/data/thumbs/, else bench/data/*.jpg; without
# either, from one small made-up JPEG). BENCH_BUILD names a release build folder (scripts/bench
# passes it); without it one is made in build/bench. ROUNDS (default 3) passes are timed for
# each side and the best is kept. Prints:
#   bench browserlist ours=<s> ls=<s>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-3}
count=2000

build=${BENCH_BUILD:-$root/build/bench}
bin="$build/bench/bench_browser"
if [ ! -x "$bin" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARIND_BENCH=ON -DLUMARIND_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(( $(nproc) > 3 ? 3 : $(nproc) ))" --target bench_browser
fi

data="$root/bench/data/browser"
if [ "$(find "$data" -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l)" -lt "$count" ]; then
  mkdir -p "$data"
  mapfile -t sources < <(find "$root/bench/data/thumbs" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort)
  [ ${#sources[@]} -gt 0 ] || mapfile -t sources < <(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort)
  if [ ${#sources[@]} -eq 0 ]; then
    # A few bytes with a JPEG signature stand in: the listing reads names, not pictures.
    printf '\xff\xd8\xff\xdb\x00\x43\x00' > "$data/.seed.jpg"
    sources=("$data/.seed.jpg")
  fi
  for i in $(seq 0 $(( count - 1 ))); do
    src=${sources[$(( i % ${#sources[@]} ))]}
    # Hard links need one file system; a copy stands in otherwise.
    ln -f "$src" "$(printf '%s/photo-%04d.jpg' "$data" "$i")" 2>/dev/null ||
      cp "$src" "$(printf '%s/photo-%04d.jpg' "$data" "$i")"
  done
fi

home=$(mktemp -d /tmp/lumarind-bench-browser.XXXXXX)
trap 'rm -rf "$home"' EXIT
ours=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$bin" "$data" "$rounds" 2>/dev/null)

best=""
for _ in $(seq "$rounds"); do
  t0=$(date +%s%N)
  ls -l "$data" >/dev/null
  t1=$(date +%s%N)
  t=$(( t1 - t0 ))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
ls=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')

echo "bench browserlist ours=$ours ls=$ls"
