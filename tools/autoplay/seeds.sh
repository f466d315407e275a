#!/usr/bin/env bash
# Plays the bot over a range of seeds, a few at once, and tallies how each run ended.
# Usage: tools/autoplay/seeds.sh [first] [last] [extra afterhours args...]
#   env: JOBS (runs at once, 6), OUT (folder for the logs, /tmp/ah-seeds), EXE (the game)
# Each run's whole log (with AH_AUTOPLAY_TRACE=1) is kept as $OUT/seed-N.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
first=${1:-1}
last=${2:-20}
shift 2 2>/dev/null || shift $#
exe=${EXE:-$root/build/app/afterhours}
out=${OUT:-/tmp/ah-seeds}
jobs=${JOBS:-6}
mkdir -p "$out"
export AH_AUTOPLAY_TRACE=1

run() {
  local seed=$1
  shift
  local dir
  dir=$(mktemp -d)
  "$exe" --headless --no-render --scene Main --autoplay --seed "$seed" --data-dir "$dir" "$@" \
    >"$out/seed-$seed.log" 2>&1
  rm -rf "$dir"
}
export -f run
export exe out

seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'run {} "$@"' _ "$@"

escaped=0
total=0
for seed in $(seq "$first" "$last"); do
  log=$out/seed-$seed.log
  total=$((total + 1))
  verdict=$(grep -o 'autoplay: \(escaped\|captured\|gave up\) in [0-9]*:[0-9]*' "$log" | tail -1 | sed 's/autoplay: //')
  [ -z "$verdict" ] && verdict="no end (crashed?)"
  case $verdict in escaped*) escaped=$((escaped + 1)) ;; esac
  # The last thing the bot did before the end.
  last_press=$(grep -E 'autoplay: [0-9]+:[0-9]{2} ' "$log" | tail -1 | sed 's/.*autoplay: //')
  stuck=$(grep -c 'autoplay: stuck' "$log")
  printf 'seed %3s  %-22s last: %s%s\n' "$seed" "$verdict" "$last_press" "$([ "$stuck" -gt 0 ] && echo '  [stuck]')"
done
echo "escaped $escaped of $total"
