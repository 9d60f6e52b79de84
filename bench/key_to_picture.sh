#!/usr/bin/env bash
# From the key press to the next page on screen: the program itself paging
# through a 4096 x 50,000 FITS strip (400 MB) against DS9 panning the same
# strip by the same distance, each on a virtual display of its own, timed in
# turns by bench_key_to_picture:   bench/key_to_picture.sh [BUILD_DIR] [PAIRS]
# Needs xvfb (Xvfb), xdotool and DS9 (Debian package saods9).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
pairs="${2:-41}"
export PATH="/usr/bin:$PATH"
for tool in Xvfb xdotool ds9; do
  if ! command -v "$tool" >/dev/null; then
    case "$tool" in
      ds9) echo "DS9 is missing: install it with 'apt-get install saods9'" >&2 ;;
      Xvfb) echo "Xvfb is missing: install it with 'apt-get install xvfb'" >&2 ;;
      *) echo "$tool is missing: install it with 'apt-get install $tool'" >&2 ;;
    esac
    exit 1
  fi
done
probe="$build/bench/bench_key_to_picture"
[ -x "$probe" ] || { echo "$probe is missing: build the project first" >&2; exit 1; }

tmp="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display of its own, 1920 x 1080, in the variable named $1 once it is ready.
display() {
  : >"$tmp/display$1"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$tmp/display$1" >/dev/null 2>"$tmp/xvfb$1.err" &
  pids+=($!)
  for _ in $(seq 200); do
    if [ -s "$tmp/display$1" ]; then
      printf -v "$1" ':%s' "$(tr -d '\n' <"$tmp/display$1")"
      return
    fi
    sleep 0.05
  done
  echo "Xvfb did not start" >&2
  exit 1
}

# The window named by $2 on display $1, once it is shown.
window() {
  for _ in $(seq 600); do
    w=$(DISPLAY="$1" xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) || true
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
  echo "no window '$2' on $1" >&2
  exit 1
}

"$probe" --make-fits "$tmp/strip.fits"
mkdir -p "$tmp/home"
cmake -DFROM="$root/data" -DTO="$tmp/home" -P "$root/cmake/CopyMissing.cmake"
[ -f "$tmp/home/set/history.ini" ] || : >"$tmp/home/set/history.ini"

display ours
display peer

KESTRAVA_HOME="$tmp/home" DISPLAY="$ours" "$build/kestrava" "$tmp/strip.fits" >"$tmp/ours.log" 2>&1 &
pids+=($!)
window "$ours" 'strip\.fits_Picture_1' >/dev/null
main="$(window "$ours" '^Kestrava')"
# The window list pops up after the file opened.
DISPLAY="$ours" xdotool windowfocus "$main" key Escape sleep 0.3 key Escape sleep 0.3

# DS9 with the picture alone, the same 1918 x 878 pixels as ours shows, the
# same grey range as the strip's values, Page Down panning one band of ours
# (878 lines) from the strip's first lines.
cat >"$tmp/keys.tcl" <<'TCL'
bind all <Key-Next> {Pan 0 878 image fk5}
TCL
(cd "$tmp" && DISPLAY="$peer" exec ds9 -view info no -view panner no -view magnifier no -view buttons no \
  -view colorbar no -width 1918 -height 878 -scale limits 900 1155 strip.fits -pan to 2048.5 439.5 image \
  -source keys.tcl >"$tmp/ds9.log" 2>&1) &
pids+=($!)
ds9win="$(window "$peer" 'SAOImage ds9')"
DISPLAY="$peer" xdotool windowfocus "$ds9win"

echo "load before: $(uptime)"
status=0
"$probe" "$ours" "$peer" "$pairs" || status=$?
echo "load after: $(uptime)"
exit $status
