#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside data (the fuzz
# preset: clang, the program's libraries with AddressSanitizer, UBSan and
# the fuzzer's coverage; the targets are listed in tests/fuzz/CMakeLists.txt),
# replays each target's seed corpus (a crash on a known input fails) and
# fuzzes each briefly from it, with inputs up to the target's own limit:
# the image readers, the archive reader, config.ini, the text tables and the
# program's own records (sprites, sprite arrays, fonts and their character
# maps, effect tracks), the world's records (sides and fog, heights, object
# types, world objects, the object table and the spatial grid, the world
# state, type libraries, particles and emitters, projectiles in flight),
# unit control's (order slots, behaviour lists, trigger rules, units with
# their orders and behaviours, vehicles with their crews), the path
# finder's saved state and the save game as a whole.
# FUZZ_RUNS sets the number of fuzzing runs per target (default 20000),
# FUZZ_JOBS how many targets run at once (default: one per core).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${FUZZ_RUNS:-20000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
out=build/fuzz/runs
rm -rf "$out" && mkdir -p "$out"
# The readers' scratch files (an archive rewritten and synced on every run,
# the save game's level folder) go to a folder in memory where there is
# one, removed at the end.
scratch=$(mktemp -d /dev/shm/tarmo-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

# One target: replay the known inputs, then fuzz from them. A failure
# leaves its log's name in failed_<name> and is shown at the end.
fuzz_target() {
  local name=$1 program=$2 corpus=$3 max_len=$4
  local work="$out/corpus_$name" replay="$out/replay_$name.log" log="$out/fuzz_$name.log"
  mkdir -p "$work"
  # A seed beyond the limit would be cut short when fuzzing.
  local big
  big=$(find "$corpus" -type f -size +"$max_len"c | head -1)
  if [ -n "$big" ]; then
    echo "$big is larger than the target's limit of $max_len bytes (tests/fuzz/CMakeLists.txt)" >"$replay"
    echo "$replay" >"$out/failed_$name"
    return 1
  fi
  # Crashing inputs are kept beside the logs.
  if ! "$program" -runs=0 -artifact_prefix="$out/${name}_" "$corpus" >"$replay" 2>&1; then
    echo "$replay" >"$out/failed_$name"
    return 1
  fi
  if ! "$program" -runs="$runs" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/${name}_" "$work" "$corpus" >"$log" 2>&1; then
    echo "$log" >"$out/failed_$name"
    return 1
  fi
  echo "fuzz $name: $(find "$corpus" -type f | wc -l) seeds replayed, $runs runs clean (inputs up to $max_len bytes)"
}

targets=build/fuzz/fuzz/targets.txt
# Every seed folder belongs to a target: seeds without one would never run.
for dir in tests/fuzz/corpus/*/; do
  dir=${dir%/}
  awk -F '\t' -v d="/${dir##*/}" '$1 !~ /^#/ && substr($3, length($3) - length(d) + 1) == d { f = 1 } END { exit !f }' \
    "$targets" || { echo "fuzz: $dir is the seed folder of no target (tests/fuzz/CMakeLists.txt)"; exit 1; }
done

# The targets run side by side, FUZZ_JOBS at a time (default: one per
# core), the readers of the higher layers (the slowest: whole worlds and
# save games) first; none starts once one has failed.
jobs=${FUZZ_JOBS:-$(nproc)}
while IFS=$'\t' read -r name program corpus max_len; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  compgen -G "$out/failed_*" >/dev/null && break
  fuzz_target "$name" "$program" "$corpus" "$max_len" &
done < <(grep -v '^#' "$targets" | tac)
wait
failed=("$out"/failed_*)
if [ -e "${failed[0]}" ]; then
  for f in "${failed[@]}"; do
    echo "fuzz ${f##*/failed_}: failed, the end of $(cat "$f"):"
    tail -50 "$(cat "$f")"
  done
  exit 1
fi
