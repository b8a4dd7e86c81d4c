#!/usr/bin/env bash
# Next onto a long file in the real program on a private X display, driven with xdotool as a user
# drives it: a folder holds a good 1600 x 1200 photo (a.jpg) and the long file (b.jpg, sparse, so
# no disk is taken), one of these kinds:
#   start      the first 12 bytes of a.jpg (its start and the start of its APP0 segment), then
#              zeros to 3 GiB
#   noend      a.jpg made progressive, its end marker taken off, then zeros to 20 GiB
#   frame240   a.jpg cut after its first scan's header, its frame saying 16000 x 15000 (240
#              megapixels), then zeros to 20 GiB: a picture the program opens, black
#   newbits    a.jpg brought to 2000 x 1500 as a progressive JPEG, cut after its DC scan, then 250
#              first scans of its brightness's AC coefficients, each sending a bit of one
#              coefficient that no scan before it sent and its band's others again, their zeros
#              decoding at 31 bits a coefficient (bench_tails make newbits=250; 1.45 GB, sparse)
# The photo is opened through the Open dialog, then F11 (Next Image) is pressed, and Ctrl+O after
# it, again each second: the time until the Open dialog or the message that the file could not be
# opened is mapped is how long the window did not answer (to about a second). Then SIGTERM, and
# the time until the process is gone. A second run sends SIGTERM one second after F11, while Next
# may still be reading, and times the end the same way.
#   bench/nextprev.sh [kind ...]     (default: every kind)
# BENCH_BUILD names a release build folder with the benchmarks (scripts/bench passes it);
# without it one is made in build/bench; the program is built there. A wait is given up after
# TIMEOUT seconds (default 300). Needs Xvfb, openbox, xdotool and xprop; without them it says so
# and prints nothing else. Prints:
#   bench nextprev <kind> answer seconds=<s> peak=<MB> end=<s>
#   bench nextprev <kind> term-during-next end=<s> peak=<MB>
# seconds is from F11 until the Open dialog or the message is mapped, peak the program's resident peak (VmHWM)
# before the request, end the seconds from SIGTERM until the process is gone ("none" when it was
# still there after TIMEOUT seconds, and was then killed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
limit=${TIMEOUT:-300}
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(start noend frame240 newbits)

for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (apt-get install -y xvfb openbox xdotool x11-utils); no figures" >&2
    exit 0
  fi
done

build=${BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARIND_BENCH=ON -DLUMARIND_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(( $(nproc) > 4 ? 4 : $(nproc) ))" --target Lumarind bench_tails >/dev/null
program="$build/Lumarind"

convert=/usr/bin/convert
work=$(mktemp -d /tmp/lumarind-bench-nextprev.XXXXXX)
xvfb="" wm="" pid=""
cleanup() {
  for p in $pid $wm $xvfb; do kill "$p" 2>/dev/null || true; done
  for p in $pid $wm $xvfb; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s%N; }
since() { awk -v ns=$(( $(now) - $1 )) 'BEGIN { printf "%.2f", ns / 1e9 }'; }
# Polls a command every 50 ms until it succeeds; false after $2 seconds.
until_true() {
  local give_up=$(( $(now) + $2 * 1000000000 ))
  while ! eval "$1" >/dev/null 2>&1; do
    [ "$(now)" -lt "$give_up" ] || return 1
    sleep 0.05
  done
}
peak_of() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# The pictures.
mkdir -p "$work/pictures"
photo="$work/pictures/a.jpg"
source=$(find "$root/bench/data" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort | head -n 1 || true)
if [ -n "$source" ]; then
  "$convert" "$source" -resize '1600x1200^' -gravity center -extent 1600x1200 -quality 90 "$photo"
else
  "$convert" -seed 7 -size 1600x1200 plasma:fractal -quality 90 "$photo"
fi
# Makes b.jpg of the kind $1.
make_long() {
  local long="$work/pictures/b.jpg"
  case "$1" in
    start)
      head -c 12 "$photo" >"$long"
      truncate -s 3G "$long"
      ;;
    noend)
      "$convert" "$photo" -quality 90 -interlace Plane "$work/prog.jpg"
      head -c -2 "$work/prog.jpg" >"$long"
      truncate -s 20G "$long"
      ;;
    frame240)
      local frame scan hi lo
      frame=$(LC_ALL=C grep -obUaP '\xff[\xc0-\xc2]' "$photo" | head -n 1 | cut -d: -f1)
      scan=$(LC_ALL=C grep -obUaP '\xff\xda' "$photo" | head -n 1 | cut -d: -f1)
      read -r hi lo < <(od -An -tu1 -j $((scan + 2)) -N 2 "$photo")
      head -c $((scan + 2 + hi * 256 + lo)) "$photo" >"$long"
      # Height 15000 (0x3A98) and width 16000 (0x3E80) after the frame header's length and precision.
      printf '\x3a\x98\x3e\x80' | dd of="$long" bs=1 seek=$((frame + 5)) conv=notrunc status=none
      truncate -s 20G "$long"
      ;;
    newbits)
      "$convert" "$photo" -resize 2000x1500 -quality 90 -interlace Plane "$work/prog2000.jpg"
      "$build/bench/bench_tails" make newbits=250 "$work/prog2000.jpg" "$long"
      ;;
    *)
      echo "no such kind: $1" >&2
      exit 2
      ;;
  esac
}

# A private X server on a display number it picks itself, with a window manager.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
until_true '[ -s "$work/display" ]' 30 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
wm=$!
until_true 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' 30 || { echo "openbox did not start" >&2; exit 1; }

# One run of the program with fresh user folders; sets pid and main once the photo is on
# screen.
start() {
  local home="$work/home-$1"
  config="$home/config/Halvick Dare/Lumarind.ini"
  mkdir -p "$(dirname "$config")"
  # Not a first run, and no welcome window.
  printf '[Update]\nFirstRun=1\n[Welcome]\nShow=0\n' >"$config"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
    QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
  pid=$!
  main=$(timeout 60 xdotool search --sync --onlyvisible --name '^Free Lumarind' | head -n 1) || true
  # The main window has loaded once it has written the last of the built-in quick sizes.
  if [ -z "$main" ] || ! until_true 'grep -q "Wall paper 1280x1024=" "$config"' 60; then
    echo "the main window did not load" >&2
    exit 1
  fi
  xdotool windowactivate --sync "$main"
  xdotool key ctrl+o
  timeout 30 xdotool search --sync --onlyvisible --name '^Open$' >/dev/null || { echo "no Open dialog" >&2; exit 1; }
  xdotool type --delay 5 "$photo"
  xdotool key Return
  until_true 'grep -qF "Last Opened=$photo" "$config"' 60 || { echo "the photo did not open" >&2; exit 1; }
}

# SIGTERM to the program; prints the seconds until it is gone, or "none" (and kills it).
terminate() {
  local t0 end
  t0=$(now)
  kill -TERM "$pid"
  if until_true '! kill -0 "$pid"' "$limit"; then
    end=$(since "$t0")
  else
    end=none
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "$end"
}

for kind in "${kinds[@]}"; do
  make_long "$kind"

  # Run 1: Next, and Ctrl+O right after it.
  start "$kind-answer"
  t0=$(now)
  xdotool key F11
  # A Ctrl+O that comes while Next is busy may be dropped, so it is pressed again each second
  # until the dialog, or the message that the file could not be opened, is there.
  give_up=$(( t0 + limit * 1000000000 ))
  answered=none
  while [ "$(now)" -lt "$give_up" ]; do
    xdotool key ctrl+o
    if timeout 1 xdotool search --sync --onlyvisible --name '^(Open|Lumarind)$' >/dev/null; then
      answered=$(since "$t0")
      break
    fi
  done
  peak=$(peak_of "$pid")
  xdotool key Escape
  end=$(terminate)
  echo "bench nextprev $kind answer seconds=$answered peak=$peak end=$end"

  # Run 2: SIGTERM one second into Next.
  start "$kind-during"
  xdotool key F11
  sleep 1
  peak=$(peak_of "$pid")
  end=$(terminate)
  echo "bench nextprev $kind term-during-next end=$end peak=$peak"
done
