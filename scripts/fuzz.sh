#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset: clang, ASan, UBSan) and runs each for
# SECONDS (default 60), at most FUZZ_JOBS (default 4) at once, seeded with the asset pack,
# the replay scripts and the saved findings. Prints per fuzzer: run time, executions, and
# the inputs that crashed it, which go to build/fuzz/findings/NAME/ (copy them to
# fuzz/regressions/NAME/ once fixed, so the ordinary tests replay them).
#
#   ./scripts/fuzz.sh [SECONDS] [NAME...]   NAME: particle_file picture key_value_store replay_script sound_file
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

seconds="${1:-60}"
shift || true
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=(particle_file picture key_value_store replay_script sound_file)
jobs="${FUZZ_JOBS:-4}"

./scripts/setup.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build="$REPO_ROOT/build/fuzz"
assets="$build/assets"
seeds() {
    case "$1" in
        particle_file) find "$assets" -name '*.plist' ;;
        picture) find "$assets" -name '*.png' | sort | awk 'NR % 8 == 1' ;;  # every kind, not all 500
        key_value_store) find fuzz/seeds/key_value_store -type f ;;
        replay_script) find tests desktop -name '*.replay' ;;
        sound_file) find "$assets" -name '*.mp3' ;;
    esac
}

run() {
    local name="$1"
    local seeddir="$build/seeds/$name" corpus="$build/corpus/$name" findings="$build/findings/$name"
    rm -rf "$seeddir"
    mkdir -p "$seeddir" "$corpus" "$findings"
    seeds "$name" | while read -r file; do cp "$file" "$seeddir/"; done
    local started=$SECONDS
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$seeddir" "fuzz/regressions/$name" >"$build/logs/$name.log" 2>&1 || true
    echo $((SECONDS - started)) >"$build/logs/$name.seconds"
}

mkdir -p "$build/logs"
running=0
for name in "${names[@]}"; do
    echo "fuzzing $name for ${seconds}s (log: build/fuzz/logs/$name.log)"
    run "$name" &
    running=$((running + 1))
    if [[ $running -ge $jobs ]]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
for name in "${names[@]}"; do
    log="$build/logs/$name.log"
    runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
    time="$(cat "$build/logs/$name.seconds" 2>/dev/null)"
    found="$(find "$build/findings/$name" -type f | wc -l)"
    printf '%-16s %6ss  %12s executions  %d crashing inputs\n' "$name" "${time:-?}" "${runs:-?}" "$found"
    [[ "$found" -eq 0 ]] || status=1
done
exit $status
