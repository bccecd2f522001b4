#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window. Without a display the
# runner says so and plays the demo replay headless instead, in a fresh data folder (the
# player's settings stay as they are), saving its screenshots in build/release/shots.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh
cmake --preset release
cmake --build --preset release --target miravelle

exec "$REPO_ROOT/build/release/desktop/miravelle" --shots "$REPO_ROOT/build/release/shots" "$@"
