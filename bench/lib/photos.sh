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
