#!/usr/bin/env bash
# Plays every route in docs/screens/ headless, in name order, and lays every screen and overlay
# they shoot, as drawn, out on one contact sheet: docs/screens.png. A screen joins the sheet
# by a route: a replay script (see docs/running.md) from launch with `shot NAME.png` lines,
# taken in name order within the route and captioned by name ("2_makeup_lenses.png": "makeup
# lenses").
# A route's "# runner: FLAGS" line hands the runner host options (--grown-ups-gate). The
# routes are shot at the game's own shape (640 x 1004: its height is 1.57 times its width),
# as a phone shows it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

./scripts/setup.sh
cmake --preset release
cmake --build --preset release --target miravelle contact_sheet

runner="$REPO_ROOT/build/release/desktop/miravelle"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shots=()
for route in docs/screens/*.replay; do
    name="$(basename "$route" .replay)"
    mkdir -p "$work/$name/shots" "$work/$name/data"
    read -r -a flags <<<"$(sed -n 's/^# runner: //p' "$route")"
    # A fresh data folder, a fixed seed and language: the same sheet every time.
    "$runner" --headless --window 640x1004 --script "$route" --shots "$work/$name/shots" \
        --data-dir "$work/$name/data" --seed 1 --lang en "${flags[@]}" >"$work/$name/log" 2>&1 || {
        echo "screens.sh: $route failed:" >&2
        cat "$work/$name/log" >&2
        exit 1
    }
    shots+=("$work/$name/shots"/*.png)
done

"$REPO_ROOT/build/release/tools/contact_sheet/contact_sheet" docs/screens.png \
    "$REPO_ROOT/build/release/assets/fonts/Marker Felt.ttf" 5 "${shots[@]}"
