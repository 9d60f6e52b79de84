#!/usr/bin/env bash
# Time from `scripts/run` to the sample on screen on a second start, against
# starting the built program on the same sample directly, under one virtual
# display, in turns:   bench/start_time.sh [ROUNDS]
# "On screen" is the moment the main window's title names the sample's image
# window ("Kestrava - [.../drift_sample.st7_Picture_1]"), polled every 10 ms.
# Both start in a program folder of their own, filled from data/ as a first
# start fills it. Needs xvfb-run and xdotool. Prints min/median/max of each
# and the ratio of the medians (target at most 1.3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRAVA_BUILD:-$root/build}"
rounds="${1:-5}"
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
# One start: prints the milliseconds until the sample's window is named
# (waiting at most $1 hundredths of a second).
start() {
  local t0 pid ms limit=$1
  shift
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq "$limit"); do
    if xdotool search --onlyvisible --name 'drift_sample\.st7_Picture_1' >/dev/null 2>&1; then
      ms=$(( ($(date +%s%N) - t0) / 1000000 ))
      break
    fi
    sleep 0.01
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "${ms:-timeout}"
}
# The first start, not timed: set-up, configure, build and the sample (at most 30 minutes).
echo "first $(start 180000 "$ROOT/scripts/run")"
for i in $(seq "$ROUNDS"); do
  if [ $((i % 2)) -eq 1 ]; then
    echo "run $(start 3000 "$ROOT/scripts/run")"; echo "direct $(start 3000 "$BUILD/kestrava" "$SAMPLE")"
  else
    echo "direct $(start 3000 "$BUILD/kestrava" "$SAMPLE")"; echo "run $(start 3000 "$ROOT/scripts/run")"
  fi
done
SESSION
chmod +x "$tmp/session.sh"
out="$(KESTRAVA_HOME="$tmp/home" ROUNDS="$rounds" ROOT="$root" BUILD="$build" SAMPLE="$sample" \
    xvfb-run -a -s '-screen 0 1600x1000x24' "$tmp/session.sh")"
if grep -q timeout <<<"$out"; then
  echo "a start did not show the sample:" >&2
  echo "$out" >&2
  exit 1
fi
awk '
  { t[$1] = t[$1] " " $2 }
  function stats(s,   a, n, i, j, x) {
    n = split(s, a, " ")
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > x + 0; j--) a[j + 1] = a[j]; a[j + 1] = x }
    med = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    return sprintf("min %d, median %d, max %d ms", a[1], med, a[n])
  }
  END {
    r = stats(t["run"]); rm = med; d = stats(t["direct"]); dm = med
    printf "scripts/run to the sample on screen: %s\n", r
    printf "the program started directly:       %s\n", d
    printf "ratio of the medians %.2f (target at most 1.30): %s\n", rm / dm, rm / dm <= 1.3 ? "met" : "NOT met"
  }' <<<"$out"
