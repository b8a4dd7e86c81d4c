# Sourced by the benchmark scripts that time ImageMagick.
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
