#!/usr/bin/env bash
# Builds the release configuration and prints the benchmark table (headless: Mesa's GL
# through SDL's offscreen driver, and SDL's software renderer). Arguments go to the
# benchmark program, e.g. --benchmark_filter=frame_cost/GL.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target miravelle_bench
SDL_AUDIODRIVER=dummy ./build/release/bench/miravelle_bench "$@"
