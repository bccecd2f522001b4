#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when there is a
# display, otherwise headless through the demo replay, saving its screenshots.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh
cmake --preset release
cmake --build --preset release --target miravelle

runner="$REPO_ROOT/build/release/desktop/miravelle"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$runner" "$@"
fi

shots="$REPO_ROOT/build/release/shots"
mkdir -p "$shots"
echo "No display found: playing the demo replay headless."
"$runner" --headless --script "$REPO_ROOT/desktop/demo.replay" --shots "$shots" "$@"
echo "Screenshots are in $shots"
