#!/usr/bin/env bash
# The settings store's writes per action (bench/bench_settings.cpp says which actions): the
# locks and replaced files of each, the changes kept that a refusing file has not taken, and its
# seconds on this disk.
#   bench/settings.sh
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench. Prints one line an action:
#   bench settings-<action> locks=<n> replaced=<n> kept=<n> seconds=<s>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/lib/build.sh"
bench_build bench_settings
"$bin"
