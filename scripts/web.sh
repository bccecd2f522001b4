#!/usr/bin/env bash
# The game in a browser: builds the libraries (once, into their cache), the game with
# emscripten and the page in build/web/ (every file under its content's hash, with .gz and .br
# copies for a static host), then serves that folder on 127.0.0.1 and prints the address.
#
#     ./scripts/web.sh                  build, then serve on http://127.0.0.1:8080/
#     ./scripts/web.sh --build          only build
#     ./scripts/web.sh --port N         serve on another port
#     ./scripts/web.sh --address ADDR   serve on another address (0.0.0.0: every network)
#     ./scripts/web.sh --assets DIR     preload this asset pack instead of the release build's
#     ./scripts/web.sh --build-dir DIR  build under DIR: the page in DIR/web, its build in
#                                       DIR/web-game (default: build/)
#     ./scripts/web.sh --libraries      only build the libraries (scripts/web_libraries.sh)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

serve=1
onlyLibraries=0
port=8080
address=127.0.0.1
assets=""
buildDir="$REPO_ROOT/build"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) serve=0 ;;
        --libraries) onlyLibraries=1; serve=0 ;;
        --port) port="$2"; shift ;;
        --address) address="$2"; shift ;;
        --assets) assets="$2"; shift ;;
        --build-dir) buildDir="$2"; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

./scripts/setup.sh --web
# emcc's optimiser runs on node and needs Debian's acorn, which node does not look for itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs="${MIRAVELLE_WEB_JOBS:-4}"
# Run from the test build, this is a build of its own, not a part of make's.
unset MAKEFLAGS MFLAGS MAKELEVEL

prefix="$(./scripts/web_libraries.sh "$jobs")"
if [[ $onlyLibraries -eq 1 ]]; then
    echo "web.sh: the libraries are in $prefix"
    exit 0
fi

# The pack is the one the native build makes, preloaded into the page as it is.
if [[ -z "$assets" ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target miravelle_assets -j "$jobs" >/dev/null
    assets="$REPO_ROOT/build/release/assets"
fi
assets="$(cd "$assets" && pwd)"

mkdir -p "$buildDir"
buildDir="$(cd "$buildDir" && pwd)"
gameBuild="$buildDir/web-game"
out="$buildDir/web"
# Libraries of another key are another prefix: what CMake found in the old one is forgotten.
if [[ -f "$gameBuild/CMakeCache.txt" && "$(cat "$gameBuild/libraries" 2>/dev/null)" != "$prefix" ]]; then
    rm -rf "$gameBuild/CMakeCache.txt" "$gameBuild/CMakeFiles"
fi
mkdir -p "$gameBuild"
echo "$prefix" >"$gameBuild/libraries"
emcmake cmake -S "$REPO_ROOT" -B "$gameBuild" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DMIRAVELLE_WEB_ASSETS="$assets" -DMIRAVELLE_WEB_OUTPUT="$out" >/dev/null
cmake --build "$gameBuild" -j "$jobs"
echo "web.sh: the page is in $out (index.html, sw.js and the files they name, with compressed copies)"

[[ $serve -eq 0 ]] && exit 0
echo "web.sh: serving $out at http://$address:$port/ (Ctrl-C stops)"
exec node "$REPO_ROOT/web/serve.mjs" "$out" "$address" "$port"
