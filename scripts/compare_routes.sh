#!/usr/bin/env bash
# Plays every route of docs/screens/ with this tree's runner and the routes of another revision
# (default: main) with that revision's own runner, on GL and on SDL's software renderer, and
# compares their shots pixel by pixel. Prints one line per shot and back-end; exit status 0
# only when every shot is the same (a shot or route on one side only counts as a difference).
#
#   ./scripts/compare_routes.sh [REVISION]
#
# Each side plays its own routes, so a revision from before the named steps (`step NAME`)
# plays the coordinates its own routes had, and each route's `# runner: FLAGS` line hands
# that side's runner its host options (the grown-ups' gate). Any revision since the routes
# exist will do. The other revision is exported with `git archive` and its runner built once
# per commit in build/compare_routes/, beside this tree's release build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

revision="${1:-main}"
commit="$(git rev-parse --verify --quiet "$revision^{commit}")" || {
    echo "compare_routes.sh: $revision names no commit" >&2
    exit 2
}
if [[ -z "$(git ls-tree --name-only "$commit" docs/screens/ | grep '\.replay$' || true)" ]]; then
    echo "compare_routes.sh: $revision ($commit) has no routes in docs/screens/ to compare" >&2
    exit 2
fi
jobs="${JOBS:-4}"

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target miravelle compare_shots >/dev/null

# The other revision's runner, built as that revision built it (its tests, benchmarks and page
# left out). A build cut short is finished on the next run; the stamp says it once was.
other="$REPO_ROOT/build/compare_routes/$commit"
if [[ ! -f "$other/built" ]]; then
    if [[ ! -f "$other/source/CMakeLists.txt" ]]; then
        rm -rf "$other"
        mkdir -p "$other/source.new"
        git archive "$commit" | tar -x -C "$other/source.new"
        mv "$other/source.new" "$other/source"
    fi
    echo "compare_routes.sh: building the runner of $revision ($commit)"
    cmake -S "$other/source" -B "$other/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMIRAVELLE_TESTS=OFF -DMIRAVELLE_BENCH=OFF -DMIRAVELLE_PAGE=OFF \
        >"$other/build.log" 2>&1 &&
        cmake --build "$other/build" -j "$jobs" --target miravelle >>"$other/build.log" 2>&1 || {
        tail -n 30 "$other/build.log" >&2
        echo "compare_routes.sh: the runner of $revision did not build ($other/build.log)" >&2
        exit 2
    }
    touch "$other/built"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Shoots every route of folder $3 with runner $2 into $work/SIDE/BACKEND/ROUTE/.
shoot() {
    local side="$1" runner="$2" routes="$3" backend="$4"
    local renderer=()
    [[ "$backend" == software ]] && renderer=(env SDL_RENDER_DRIVER=software)
    local log=()
    "$runner" --help 2>&1 | grep -q -- '--log' && log=(--log)
    for route in "$routes"/*.replay; do
        local name shots data flags=()
        name="$(basename "$route" .replay)"
        shots="$work/$side/$backend/$name"
        data="$work/data-$side-$backend-$name"
        mkdir -p "$shots" "$data"
        read -r -a flags <<<"$(sed -n 's/^# runner: //p' "$route")"
        # A fresh data folder, a fixed seed and language, as the contact sheet is drawn; the
        # game's log stays with the run (a runner older than --log writes it where it did).
        "${renderer[@]}" "$runner" --headless --script "$route" --shots "$shots" \
            --data-dir "$data" --seed 1 --lang en "${flags[@]}" \
            ${log[@]+"${log[@]}" "$work/$side-$backend-$name.game.log"} \
            >"$work/$side-$backend-$name.log" 2>&1 || {
            echo "compare_routes.sh: $route failed with the $side runner ($backend):" >&2
            cat "$work/$side-$backend-$name.log" >&2
            exit 2
        }
    done
}

status=0
for backend in gl software; do
    shoot before "$other/build/desktop/miravelle" "$other/source/docs/screens" "$backend"
    shoot after "$REPO_ROOT/build/release/desktop/miravelle" "$REPO_ROOT/docs/screens" "$backend"
    echo "--- $backend: ${revision} ($commit) against this tree"
    "$REPO_ROOT/build/release/tools/compare_shots/compare_shots" \
        "$work/before/$backend" "$work/after/$backend" || status=1
done
exit "$status"
