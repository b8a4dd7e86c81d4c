# Sourced by the benchmark scripts (which set root, the project folder).
# bench_build NAME: sets build to the release build folder with the benchmarks (BENCH_BUILD, as
# scripts/bench passes it, else build/bench) and bin to the benchmark program NAME in it, which
# is built first when it is missing.
bench_build() {
  build=${BENCH_BUILD:-$root/build/bench}
  bin="$build/bench/$1"
  if [ ! -x "$bin" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARIND_BENCH=ON -DLUMARIND_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(( $(nproc) > 4 ? 4 : $(nproc) ))" --target "$1"
  fi
}
