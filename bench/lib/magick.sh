# Sourced by the benchmark scripts that time ImageMagick.
# magick_best IN ROUNDS ARGS...: the best wall time in nanoseconds of ROUNDS runs of
# "$convert" IN ARGS... null: (the sourcing script sets convert).
# magick_in_memory DIR: one thread, and a private policy file in DIR that raises ImageMagick's
# memory limits (Debian's allow 256 MiB, which sends a large picture to a disk cache and would
# time the disk instead of the operation).
magick_in_memory() {
  export MAGICK_THREAD_LIMIT=1 MAGICK_CONFIGURE_PATH="$1"
  cat >"$1/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
POLICY
}

magick_best() {
  local in=$1 rounds=$2 b="" t0 t1 t
  shift 2
  for _ in $(seq "$rounds"); do
    t0=$(date +%s%N)
    "$convert" "$in" "$@" null:
    t1=$(date +%s%N)
    t=$(( t1 - t0 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
