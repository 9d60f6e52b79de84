#!/usr/bin/env bash
# Time from `scripts/run` to the sample on screen on a second start, against
# starting the built program on the same sample directly, under one virtual
# display, in turns:   bench/start_time.sh [ROUNDS]
# "On screen" is the moment three lines across the sample's picture show on
# the display as the first start showed them (bench_key_to_picture --until,
# reading the screen back). Both start in a program folder of their own,
# filled from data/ as a first start fills it. Needs xvfb-run and xdotool;
# builds the probe, bench_key_to_picture, in the build folder that the first
# start makes, unless it is there already. Prints min/median/max of each, the median of the
# pairs' ratios (target at most 1.3), and the same less the program's 1 s open
# delay on both sides.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRAVA_BUILD:-$root/build}"
rounds="${1:-5}"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup installs it" >&2; exit 1; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/home"
cmake -DFROM="$root/data" -DTO="$tmp/home" -P "$root/cmake/CopyMissing.cmake"
# Until the program ships a first history, an empty one keeps its box away.
[ -f "$tmp/home/set/history.ini" ] || : >"$tmp/home/set/history.ini"

sample="$build/sample/drift_sample.st7"

cat >"$tmp/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
# One start: prints the milliseconds until the sample's picture is on screen.
start() {
  local t0 pid t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  t1=$("$PROBE" --until "$DISPLAY" "$REF" 2>/dev/null) || t1=""
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -n "$t1" ]; then echo $(( (t1 - t0) / 1000000 )); else echo timeout; fi
}
# The first start, not timed: set-up, configure, build and the sample (at most
# 30 minutes); the picture it shows is the one the timed starts wait for.
"$ROOT/scripts/run" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 180000); do
  xdotool search --onlyvisible --name 'drift_sample\.st7_Picture_1' >/dev/null 2>&1 && break
  sleep 0.01
done
# The probe, built once the first start has made the build folder.
if [ ! -x "$PROBE" ] && ! cmake --build "$BUILD" --target bench_key_to_picture >"$LOG" 2>&1; then
  kill "$pid"
  echo "no probe: 'cmake --build $BUILD --target bench_key_to_picture' failed (KESTRAVA_BENCH=ON is needed)"
  exit 0
fi
"$PROBE" --reference "$DISPLAY" "$REF" || { kill "$pid"; echo "first timeout"; exit 0; }
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "first done"
for i in $(seq "$ROUNDS"); do
  if [ $((i % 2)) -eq 1 ]; then
    echo "run $(start "$ROOT/scripts/run")"; echo "direct $(start "$BUILD/kestrava" "$SAMPLE")"
  else
    echo "direct $(start "$BUILD/kestrava" "$SAMPLE")"; echo "run $(start "$ROOT/scripts/run")"
  fi
done
SESSION
chmod +x "$tmp/session.sh"
echo "load before: $(uptime)"
out="$(KESTRAVA_HOME="$tmp/home" ROUNDS="$rounds" ROOT="$root" BUILD="$build" SAMPLE="$sample" \
    PROBE="$build/bench/bench_key_to_picture" REF="$tmp/picture.ref" LOG="$tmp/probe-build.log" \
    xvfb-run -a -s '-screen 0 1600x1000x24' "$tmp/session.sh")"
if grep -q '^no probe' <<<"$out"; then
  grep '^no probe' <<<"$out" >&2
  tail -20 "$tmp/probe-build.log" >&2
  exit 1
fi
if grep -q timeout <<<"$out"; then
  echo "a start did not show the sample:" >&2
  echo "$out" >&2
  exit 1
fi
echo "load after: $(uptime)"
# Starts come in pairs (run, direct) in the order they ran; the open delay is
# the frame's 1 s timer before it opens the files it was given.
awk '
  function sort(a, n,   i, j, x) {
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > x + 0; j--) a[j + 1] = a[j]; a[j + 1] = x }
  }
  function median(a, n) { sort(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  $1 == "run" { r[++nr] = $2 }
  $1 == "direct" { d[++nd] = $2 }
  END {
    n = nr < nd ? nr : nd
    for (i = 1; i <= n; i++) { q[i] = r[i] / d[i]; q0[i] = (r[i] - 1000) / (d[i] - 1000); r0[i] = r[i] - 1000; d0[i] = d[i] - 1000 }
    mr = median(r, n); lo_r = r[1]; hi_r = r[n]
    md = median(d, n); lo_d = d[1]; hi_d = d[n]
    m = median(q, n); lo = q[1]; hi = q[n]
    m0 = median(q0, n); lo0 = q0[1]; hi0 = q0[n]
    printf "scripts/run to the sample'"'"'s picture on screen: min %d, median %d, max %d ms (less the 1 s open delay: median %d ms)\n", lo_r, mr, hi_r, mr - 1000
    printf "the program started directly:                 min %d, median %d, max %d ms (less the 1 s open delay: median %d ms)\n", lo_d, md, hi_d, md - 1000
    printf "ratio, median of %d pairs %.3f (%.3f to %.3f) (target at most 1.30): %s\n", n, m, lo, hi, m <= 1.3 ? "met" : "NOT met"
    printf "ratio less the 1 s open delay on both sides, median of %d pairs %.3f (%.3f to %.3f)\n", n, m0, lo0, hi0
  }' <<<"$out"
