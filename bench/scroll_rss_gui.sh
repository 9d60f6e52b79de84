#!/usr/bin/env bash
# Peak resident memory of the program itself with a 2 GB strip (4000 x 268,436)
# open and scrolled from its first line to its last, band by band, under a
# virtual display:   bench/scroll_rss_gui.sh [BUILD_DIR]
# Needs xvfb-run and xdotool. Prints VmHWM and the ratio to the 150 MB target;
# with SHOT=file.png it also keeps a screenshot taken at the strip's end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$build/bench/bench_scroll" --make-strip "$tmp/strip.st7"
# A program folder of its own: the palette, and a history so that no message waits at start.
mkdir -p "$tmp/home/bin" "$tmp/home/set"
cp "$build/bin/grau_mark.bmp" "$tmp/home/bin/"
printf '%s\r\n' "$tmp/strip.st7" >"$tmp/home/set/history.ini"

cat >"$tmp/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -eu
"$KESTRAVA" "$STRIP" &
pid=$!
sleep 3
win=$(xdotool search --sync --onlyvisible --name '^Kestrava' | head -1)
xdotool windowfocus "$win" 2>/dev/null || true
# The window list pops up after start and after the file opened.
xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
# "&GoTo_Image" / "&up" until the last band, then "&End" and "Pos&1".
for _ in $(seq 1 300); do xdotool key alt+g u; done
xdotool key alt+g e; sleep 0.5
if [ -n "${SHOT:-}" ]; then import -window root "$SHOT"; fi
xdotool key alt+g 1; sleep 0.5
grep -E 'VmHWM|VmRSS' "/proc/$pid/status"
kill "$pid"
SESSION
chmod +x "$tmp/session.sh"
out="$(SHOT="${SHOT:-}" KESTRAVA_HOME="$tmp/home" KESTRAVA="$build/kestrava" STRIP="$tmp/strip.st7" \
    xvfb-run -a -s '-screen 0 1920x1080x24' "$tmp/session.sh" 2>"$tmp/session.err" || { cat "$tmp/session.err" >&2; exit 1; })"
echo "$out"
kib="$(awk '/VmHWM/ {print $2}' <<<"$out")"
awk -v k="$kib" 'BEGIN { mb = k / 1024; printf "peak resident memory of the program: %.1f MB, ratio %.3f to 150 MB (target at most 1.00): %s\n", mb, mb / 150, (mb <= 150 ? "met" : "NOT met") }'
