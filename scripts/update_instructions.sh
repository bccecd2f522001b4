#!/usr/bin/env bash
# Counts the instructions of the game's update (input, actions, particles, timers; no
# drawing) per steady frame of each screen with callgrind, which repeats to the instruction.
# Builds the release configuration; prints one line per screen and names the busiest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh valgrind
cmake --preset release >/dev/null
cmake --build --preset release --target miravelle_bench >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --instr-atstart=no \
    --callgrind-out-file="$out/callgrind.out" \
    ./build/release/bench/miravelle_bench --update-instructions >/dev/null 2>"$out/valgrind.log" || {
    cat "$out/valgrind.log" >&2
    exit 1
}
frames=$(sed -n 's/.*kUpdateInstructionFrames = \([0-9]*\);.*/\1/p' bench/update_instructions.h)
# One dump per screen: its trigger names the screen, its summary counts the instructions.
for dump in $(ls "$out"/callgrind.out.* | sort -t. -k3 -n); do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    total=$(sed -n 's/^summary: //p' "$dump")
    [ -n "$name" ] && echo "$((total / frames)) $name"
done | sort -n | awk '{ n = $1; $1 = ""; sub(/^ /, ""); printf "%10d instructions per update frame: %s\n", n, $0; last = $0; most = n }
    END { printf "busiest: %s, %d instructions per frame\n", last, most }'
