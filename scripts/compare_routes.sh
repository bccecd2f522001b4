#!/usr/bin/env bash
# Plays every route of docs/screens/ with this tree's runner and with the runner of another
# revision (default: main), on GL and on SDL's software renderer, and compares their shots
# pixel by pixel. Prints one line per shot and back-end; exit status 0 only when every shot is
# the same. The other revision is exported with `git archive` and built once per commit in
# build/compare_routes/, beside this tree's release build.
#
#   ./scripts/compare_routes.sh [REVISION]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

revision="${1:-main}"
commit="$(git rev-parse --verify "$revision^{commit}")"
jobs="${JOBS:-4}"

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target miravelle compare_shots >/dev/null

other="$REPO_ROOT/build/compare_routes/$commit"
if [[ ! -x "$other/build/desktop/miravelle" ]]; then
    rm -rf "$other"
    mkdir -p "$other/source"
    git archive "$commit" | tar -x -C "$other/source"
    cmake -S "$other/source" -B "$other/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMIRAVELLE_TESTS=OFF -DMIRAVELLE_BENCH=OFF >/dev/null
    cmake --build "$other/build" -j "$jobs" --target miravelle >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Shoots every route with one runner into $work/SIDE/BACKEND/ROUTE/.
shoot() {
    local side="$1" runner="$2" backend="$3"
    for route in docs/screens/*.replay; do
        local name shots data
        name="$(basename "$route" .replay)"
        shots="$work/$side/$backend/$name"
        data="$work/data-$side-$backend-$name"
        mkdir -p "$shots" "$data"
        local renderer=()
        [[ "$backend" == software ]] && renderer=(env SDL_RENDER_DRIVER=software)
        "${renderer[@]}" "$runner" --headless --script "$route" --shots "$shots" \
            --data-dir "$data" --seed 1 --lang en >"$work/$side-$backend-$name.log" 2>&1 || {
            echo "compare_routes.sh: $route failed with the $side runner ($backend):" >&2
            cat "$work/$side-$backend-$name.log" >&2
            exit 2
        }
    done
}

status=0
for backend in gl software; do
    shoot before "$other/build/desktop/miravelle" "$backend"
    shoot after "$REPO_ROOT/build/release/desktop/miravelle" "$backend"
    echo "--- $backend: ${revision} ($commit) against this tree"
    "$REPO_ROOT/build/release/tools/compare_shots/compare_shots" \
        "$work/before/$backend" "$work/after/$backend" || status=1
done
exit "$status"
