#!/usr/bin/env bash
# One drag step of a floating selection: the move and the repaint of a pasted 2000 x 2000
# selection on a 24-megapixel photo against the same step on a 1-megapixel picture. Dragging
# repaints only what the selection leaves and enters, so the two should cost about the same.
#   bench/editor_selection.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. The photo is the first of bench/data of about 24
# megapixels (scripts/bench makes them); without one a drawn 6000 x 4000 picture stands in.
# Prints:
#   bench editor selection drag step24mp=<us> step1mp=<us> ratio=<r>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/lib/build.sh"
bench_build bench_editor

photo=""
if [ -x /usr/bin/identify ]; then
  for f in "$root"/bench/data/*.jpg; do
    [ -e "$f" ] || continue
    px=$(/usr/bin/identify -format '%[fx:w*h]' "$f[0]" 2>/dev/null || echo 0)
    if [ "${px%.*}" -ge 22000000 ] 2>/dev/null; then photo=$f; break; fi
  done
fi
echo "bench editor selection drag $("$bin" drag ${photo:+"$photo"})"
