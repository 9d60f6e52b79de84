#!/usr/bin/env bash
# Peak resident memory of the program itself with a 2 GB strip (4000 x 268,436)
# open and scrolled from its first line to its last, band by band, under a
# virtual display:   bench/scroll_rss_gui.sh [BUILD_DIR]
# The program folder is filled from data/ as a first start fills it. Checks
# that the strip is open (the main window's title names it) and scrolled to
# its end (a screenshot there shows the stars of its last lines, one at its
# start does not), then prints
# VmHWM and the ratio to the 150 MB target. Needs xvfb-run, xdotool and
# /usr/bin/python3 with PIL; SHOT=file.png keeps the screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$build/bench/bench_scroll" --make-strip "$tmp/strip.st7"
mkdir -p "$tmp/home"
cmake -DFROM="$root/data" -DTO="$tmp/home" -P "$root/cmake/CopyMissing.cmake"
if [ ! -f "$tmp/home/set/history.ini" ]; then
  echo "note: data/ has no set/history.ini; an empty one keeps the program's box away" >&2
  : >"$tmp/home/set/history.ini"
fi

cat >"$tmp/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -eu
"$KESTRAVA" "$STRIP" &
pid=$!
win=""
for _ in $(seq 600); do
  win=$(xdotool search --onlyvisible --name 'strip\.st7_Picture_1' 2>/dev/null | head -1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then
  echo "the strip's window did not open" >&2
  python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab().save(sys.argv[1])' "$SHOT"
  kill "$pid"; exit 1
fi
sleep 0.5
xdotool windowfocus "$win" 2>/dev/null || true
# The window list pops up after the file opened.
xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
# "&GoTo_Image" / "&up" until the last band, then "&End".
for _ in $(seq 1 300); do xdotool key alt+g u; done
xdotool key alt+g e; sleep 1
python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab().save(sys.argv[1])' "$SHOT"
xdotool getwindowname "$win"
grep -E 'VmHWM|VmRSS' "/proc/$pid/status"
# "Pos&1": the strip's first band, all black, for the comparison.
xdotool key alt+g 1; sleep 1
python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab().save(sys.argv[1])' "$SHOT.start.png"
kill "$pid"
SESSION
chmod +x "$tmp/session.sh"
shot="${SHOT:-$tmp/end.png}"
out="$(SHOT="$shot" PATH="/usr/bin:$PATH" KESTRAVA_HOME="$tmp/home" KESTRAVA="$build/kestrava" STRIP="$tmp/strip.st7" \
    xvfb-run -a -s '-screen 0 1920x1080x24' "$tmp/session.sh" 2>"$tmp/session.err")" || { cat "$tmp/session.err" >&2; exit 1; }
echo "$out"
# The stars of the last lines are white (the display's top grey); the rest of
# the strip is black: the end shows many more white pixels than the start.
white="$(/usr/bin/python3 -c '
import sys
from PIL import Image
def white(path):
    return sum(1 for v in Image.open(path).convert("L").getdata() if v >= 250)
print(white(sys.argv[1]) - white(sys.argv[2]))' "$shot" "$shot.start.png")"
if [ "$white" -lt 500 ]; then
  echo "the screenshot at the strip's end shows no stars ($white white pixels more than at its start): not scrolled to its end" >&2
  exit 1
fi
echo "screenshot at the strip's end: $white white pixels of stars more than at its start"
kib="$(awk '/VmHWM/ {print $2}' <<<"$out")"
awk -v k="$kib" 'BEGIN { mb = k / 1024; printf "peak resident memory of the program: %.1f MB, ratio %.3f to 150 MB (target at most 1.00): %s\n", mb, mb / 150, (mb <= 150 ? "met" : "NOT met") }'
