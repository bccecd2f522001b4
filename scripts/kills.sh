#!/usr/bin/env bash
# Kills during saves: `scripts/kills.sh [KILLS] [JOBS]` starts the runner of the test build
# with its hidden --save-loop, which writes the settings file (then, in a second round, the
# saved photo) over and over in two whole versions, and kills it with SIGKILL at a random
# moment of the loop, KILLS times per round (default 1000), JOBS data folders at once (default
# 8). Each next start says what it found in the folder: each file must be one version whole (or
# not there yet), and no temporary file may be left once the game has started. Prints, per
# round, how the files were found and how many kills landed in the middle of a save (a
# temporary file was there before the next start); exits 1 when any file was torn or a
# temporary one stayed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

kills="${1:-1000}"
jobs="${2:-8}"

prepareSanitizedRunner kills
export runner work

# One data folder's share of a round: FILE (settings or photo), the number of kills, the
# folder's number, and how long a save takes at most (ms), to spread the kills over it.
worker() {
    local file="$1" count="$2" id="$3" spread="$4"
    local data="$work/$file-$id" out="$work/$file-$id.out"
    mkdir -p "$data"
    for ((i = 0; i < count; i++)); do
        : >"$out"
        "$runner" --headless --save-loop "$file" --data-dir "$data" >"$out" 2>/dev/null &
        local pid=$!
        # The loop starts once the game has started and said what it found.
        for ((wait = 0; wait < 3000; wait++)); do
            grep -q '^save-loop: saving' "$out" && break
            sleep 0.01
        done
        sleep "$(awk -v r="$RANDOM" -v s="$spread" 'BEGIN { printf "%.3f", r / 32768 * s / 1000 }')"
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        grep '^save-loop: found' "$out" >>"$work/$file-$id.found" || true
        local left
        left="$(find "$data" -name '*.tmp-*' | wc -l)"
        ((left == 0)) || echo "kill $i left $left" >>"$work/$file-$id.cut"
    done
    # The start after the last kill.
    "$runner" --headless --save-loop check --data-dir "$data" 2>/dev/null |
        grep '^save-loop: found' >>"$work/$file-$id.found" || true
}
export -f worker

failed=0
for round in "settings 40" "photo 1200"; do
    read -r file spread <<<"$round"
    per=$(((kills + jobs - 1) / jobs))
    for ((id = 0; id < jobs; id++)); do
        share=$((kills - id * per < per ? kills - id * per : per))
        ((share > 0)) && worker "$file" "$share" "$id" "$spread" &
    done
    wait
    found="$(cat "$work/$file"-*.found)"
    # The first start of each folder finds nothing; every other start follows a kill.
    starts="$(grep -c . <<<"$found")"
    field=$([[ "$file" == settings ]] && echo 4 || echo 6)
    versions="$(awk -v f="$field" '{ sub(",", "", $f); n[$f]++ } END { for (v in n) printf "%s %d, ", v, n[v] }' <<<"$found")"
    torn="$(awk -v f="$field" '{ sub(",", "", $f) } $f == "torn"' <<<"$found" | wc -l)"
    stayed="$(grep -vc ' 0 temporary files' <<<"$found" || true)"
    cut="$(cat "$work/$file"-*.cut 2>/dev/null | wc -l)"
    echo "$file: $kills kills; the $starts starts found $versions""torn $torn; a temporary file after a start: $stayed; kills in the middle of a save: $cut"
    ((torn == 0 && stayed == 0)) || failed=1
done
exit "$failed"
