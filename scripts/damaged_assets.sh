#!/usr/bin/env bash
# Missing and damaged assets: `scripts/damaged_assets.sh [EVENTS] [DAMAGES...]` plays the
# typical visit (tests/photo/typical_visit.replay) and then a monkey of EVENTS events (default
# 300, drawing one frame in 30) on copies of the asset pack, on the test build
# (AddressSanitizer and UndefinedBehaviorSanitizer). In each copy one file is bad: every file
# of the pack is removed in turn; every sound, particle file and the font, and a sample of the
# pictures (the first dozen and every tenth after), are truncated to half, emptied, replaced by
# garbage or by a folder. DAMAGES picks some of removed, truncated, emptied, garbage and folder
# (all by default). A run passes when it ends with status 0 (the visit played and every
# invariant held), no sanitizer report and at most one line of the engine log naming the bad
# file. Failed runs keep their copy, console and log in build/damaged_assets; JOBS sets how
# many run at once (default: one per processor).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

events="${1:-300}"
shift || true
damages=("$@")
((${#damages[@]})) || damages=(removed truncated emptied garbage folder)

prepareSanitizedRunner damaged_assets
export REPO_ROOT work runner events

# One run: the damage, the file (an asset name from the manifest). Appends its verdict.
one() {
    local damage="$1" file="$2"
    local dir
    dir="$(mktemp -d -p "$work")"
    cp -r "$REPO_ROOT/build/test/assets" "$dir/assets"
    local target="$dir/assets/$file"
    local size
    size="$(stat -c %s "$target")"
    case "$damage" in
        removed) rm -f "$target" ;;
        truncated) truncate -s $((size / 2)) "$target" ;;
        emptied) truncate -s 0 "$target" ;;
        garbage) head -c "$size" /dev/urandom >"$target" ;;
        folder) rm -f "$target" && mkdir -p "$target/inside" ;;
    esac
    local status=0
    "$runner" --headless --assets "$dir/assets" --data-dir "$dir/data" \
        --shots "$dir/shots" --log "$dir/log" --seed 1 \
        --script "$REPO_ROOT/tests/photo/typical_visit.replay" --monkey "$events" --draw-every 30 \
        >"$dir/console" 2>&1 || status=$?
    # Pictures are named in quotes, sounds and particle files by path or after a space.
    local mentions
    mentions="$(grep -cF -e "'$file'" -e "/$file" -e " $file" "$dir/log" || true)"
    local problem=""
    if grep -q 'ERROR: AddressSanitizer\|runtime error' "$dir/console"; then
        problem="sanitizer: $(grep -m 1 'ERROR: AddressSanitizer\|runtime error' "$dir/console")"
    elif ((status != 0)); then
        problem="status $status: $(grep -m 1 'invariant failed\|warning' "$dir/console" || true)"
    elif ((mentions > 1)); then
        problem="$mentions log lines name it"
    fi
    if [[ -n "$problem" ]]; then
        echo "FAIL $damage \"$file\": $problem (kept in $dir)" >>"$work/results"
    else
        echo "ok $damage \"$file\" ($mentions log line)" >>"$work/results"
        rm -rf "$dir"
    fi
}
export -f one

# Removal on every file, the other damages on every file but the pictures, which are many: the
# first dozen and every tenth after stand for the rest.
grep -v '^#' assets/manifest | awk -F'"' 'NF >= 5 { split($1, kind, " "); print kind[1], $4 }' |
    while read -r kind file; do
        for damage in "${damages[@]}"; do
            if [[ "$damage" == removed || "$kind" != png ]]; then
                printf '%s\0%s\0' "$damage" "$file"
            fi
        done
    done >"$work/runs"
pictures=0
grep -v '^#' assets/manifest | awk -F'"' 'NF >= 5 && $1 ~ /^png/ { print $4 }' |
    while read -r file; do
        pictures=$((pictures + 1))
        ((pictures <= 12 || pictures % 10 == 0)) || continue
        for damage in "${damages[@]}"; do
            [[ "$damage" == removed ]] || printf '%s\0%s\0' "$damage" "$file"
        done
    done >>"$work/runs"

total=$(($(tr -cd '\0' <"$work/runs" | wc -c) / 2))
echo "damaged_assets.sh: $total runs, $events monkey events each, ${JOBS:-$(nproc)} at once"
xargs -0 -n 2 -P "${JOBS:-$(nproc)}" bash -c 'one "$@"' _ <"$work/runs"
failures="$(grep -c '^FAIL' "$work/results" || true)"
grep '^FAIL' "$work/results" || true
for damage in "${damages[@]}"; do
    printf '%-9s %4d runs, %d failed\n' "$damage" "$(grep -c "^[a-zA-Z]* $damage " "$work/results")" \
        "$(grep -c "^FAIL $damage " "$work/results" || true)"
done
echo "damaged_assets.sh: $total runs, $failures failed"
((failures == 0))
