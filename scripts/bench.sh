#!/usr/bin/env bash
# Builds the release configuration and the page, and prints the benchmark table (headless:
# Mesa's GL through SDL's offscreen driver, SDL's software renderer, and the page in
# Chromium). Arguments go to the benchmark program, e.g. --benchmark_filter=frame_cost/GL.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

# Valgrind counts the update's instructions (callgrind) for their rows.
./scripts/setup.sh --web valgrind
cmake --preset release >/dev/null
cmake --build --preset release --target miravelle_bench
# The page, for the rows of its figures in Chromium.
./scripts/web.sh --build --assets "$REPO_ROOT/build/release/assets" --build-dir "$REPO_ROOT/build/release"
SDL_AUDIODRIVER=dummy ./build/release/bench/miravelle_bench "$@"
