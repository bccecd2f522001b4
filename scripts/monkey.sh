#!/usr/bin/env bash
# The long monkey: `scripts/monkey.sh [EVENTS] [SEEDS]` runs EVENTS random events (default
# 1000000) for each of the seeds 1..SEEDS (default 1) on the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer), headless and without drawing, each invariant checked after
# every event. Beside each long run it runs a short one of the same seed and compares their
# peak resident memory: the long run may use at most 10 % more. Both load every picture of the
# pack first (the cache keeping within its budget), as a long run reaches rare ones late.
# Prints the monkey's progress (memory now and at most), its summary, events per second and
# both peaks; exits 1 when a run fails or its memory grew.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

events="${1:-1000000}"
seeds="${2:-1}"
# Long enough for the sanitizer's quarantine of freed memory to fill, as it does in a long run.
short=$((events < 50000 ? events : 50000))

# Each run's console, engine log and memory figure stay in build/monkey for a look afterwards.
prepareSanitizedRunner monkey
# The sanitizer's allocator keeps the pages of each size of block once used; given back to the
# system when free, the peak shows what the game holds rather than every size's own high mark.
export ASAN_OPTIONS="$ASAN_OPTIONS:allocator_release_to_os_interval_ms=1000"

# Runs the monkey and prints its own lines; the peak resident memory (kB) goes to NAME.rss.
monkey() {
    local name="$1" count="$2" seed="$3"
    mkdir -p "$work/$name.data"
    local status=0
    /usr/bin/time -f "%M" -o "$work/$name.rss" "$runner" --headless --load-all-pictures --monkey "$count" \
        --seed "$seed" --data-dir "$work/$name.data" --log "$work/$name.log" \
        2>"$work/$name.err" | tee "$work/$name.out" | grep --line-buffered '^monkey: ' ||
        status=$?
    # The sanitizers stop the run on what they find; their report is on its console.
    if grep -q 'ERROR: AddressSanitizer\|runtime error\|ERROR: LeakSanitizer' "$work/$name.err"; then
        grep -m 5 'ERROR: AddressSanitizer\|runtime error' "$work/$name.err"
        status=1
    fi
    return "$status"
}

failed=0
for seed in $(seq 1 "$seeds"); do
    echo "== seed $seed: $short events"
    monkey "short$seed" "$short" "$seed" || failed=1
    echo "== seed $seed: $events events"
    monkey "long$seed" "$events" "$seed" || failed=1
    shortPeak="$(tail -n 1 "$work/short$seed.rss")"
    longPeak="$(tail -n 1 "$work/long$seed.rss")"
    awk -v s="$shortPeak" -v l="$longPeak" -v seed="$seed" -v se="$short" -v le="$events" 'BEGIN {
        growth = (l - s) * 100 / s
        printf "seed %s: peak resident memory %.0f MB after %s events, %.0f MB after %s (%+.1f %%)\n",
            seed, s / 1024, se, l / 1024, le, growth
        exit growth > 10 }' || {
        echo "seed $seed: the long run's memory grew by more than 10 %"
        failed=1
    }
done
echo "consoles and logs: $work"
exit "$failed"
