# Sourced by the benchmark scripts that time one photo.
# largest_photo DIR: the JPEG of DIR with the most pixels, by "$identify" (the sourcing script
# sets identify); empty when there is none.
largest_photo() {
  local largest=0 photo="" f w h
  for f in "$1"/*.jpg; do
    [ -e "$f" ] || continue
    read -r w h < <("$identify" -format '%w %h\n' "$f[0]" 2>/dev/null) || continue
    if [ $(( w * h )) -gt $largest ]; then largest=$(( w * h )); photo=$f; fi
  done
  echo "$photo"
}

# require_photos DIR: stops the sourcing script when DIR holds no JPEG.
require_photos() {
  if [ "$(find "$1" -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l)" -eq 0 ]; then
    echo "No photos in $1: run scripts/bench first" >&2
    exit 1
  fi
}
