#!/usr/bin/env bash
# Runs each libFuzzer target for a fixed time and reports how many inputs it ran.
# Usage: tools/fuzz.sh [build-dir] [seconds-per-target] [target...]
# The build (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) is configured
# when missing; without clang there is nothing to run. Inputs that reach new code stay in
# <build>/fuzz-work/<target>; every crash, leak, timeout or out-of-memory input found is
# written to fuzz/corpus/<target>/, where the normal test run replays it from then on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-15}
shift $(( $# < 2 ? $# : 2 ))
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; no fuzzing" >&2
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAH_SANITIZE=ON -DAH_FUZZ=ON -DAH_WERROR=OFF >/dev/null
fi
cmake --build "$build" --target fuzzers -j "$(nproc)"
# Scenes need the generated textures and sounds: the normal build's, else this build's own.
content=$root/build/content
if [ ! -f "$content/settings.json" ]; then
  cmake --build "$build" --target ah_content
  content=$build/content
fi
export AH_CONTENT_DIR=$content
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Targets that hand a loader a file write it to memory, not to a disk that syncs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

declare -A seeds
order=()
while read -r target dirs; do
  [[ -z "$target" || "$target" == \#* ]] && continue
  order+=("$target")
  seeds[$target]=$dirs
done <"$root/fuzz/seeds.txt"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${order[@]}")

failed=0
total=0
for t in "${targets[@]}"; do
  work=$build/fuzz-work/$t
  own=$root/fuzz/corpus/$t
  mkdir -p "$work" "$own"
  dirs=()
  for d in ${seeds[$t]:-}; do dirs+=("$root/$d"); done
  before=$(find "$own" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  log=$build/fuzz-work/$t.log
  set +e
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2560 \
    -artifact_prefix="$own/" "$work" "$own" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  after=$(find "$own" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  found=$((after - before))
  total=$((total + ${runs:-0}))
  printf 'fuzz: %-20s %10s runs in %ss, %d crashes\n' "$t" "${runs:-?}" "$seconds" "$found"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    tail -n 40 "$log" >&2
  fi
done
printf 'fuzz: %s runs in all\n' "$total"
exit $failed
