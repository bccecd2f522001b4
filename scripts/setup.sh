#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments,
# when any is missing. With --web first, also what the browser build and its test need
# (emscripten, chromium, node and the test's npm modules).
set -euo pipefail

# The one list of what we need. Lobster is the game's label font; WenQuanYi Micro Hei and
# DejaVu Sans letter the language buttons and titles in their own scripts; the X core fonts
# are what SDL's yes/no dialog (the exit question in a window) draws its text with.
PACKAGES=(
    build-essential
    cmake
    pkg-config
    libsdl2-dev
    libsdl2-image-dev
    libsdl2-mixer-dev
    libsdl2-ttf-dev
    libpugixml-dev
    zlib1g-dev
    libgtest-dev
    googletest
    libbenchmark-dev
    openjdk-17-jdk-headless
    xvfb
    time
    xfonts-base
    fonts-lobster
    fonts-wqy-microhei
    fonts-dejavu-core
)

# The browser build: emscripten (whose optimiser needs Debian's acorn), dpkg-dev for
# apt-get source, and Chromium for its test. Its optimiser and the test run on node; a
# machine that has node and npm from elsewhere keeps them.
web=0
if [[ "${1:-}" == "--web" ]]; then
    web=1
    shift
    PACKAGES+=(emscripten node-acorn dpkg-dev chromium)
    if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
        PACKAGES+=(nodejs npm)
    fi
fi

# A script that needs more for its own work (the fuzzers' compiler, callgrind) names it.
PACKAGES+=("$@")

missing=()
for package in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$package")
    fi
done

# The browser test's driver, from the npm registry at the versions the lock file names.
pageTestModulesWanted() {
    [[ ! -f "$1/node_modules/.package-lock.json" ||
       "$1/package-lock.json" -nt "$1/node_modules/.package-lock.json" ]]
}
installPageTestModules() {
    [[ $web -eq 1 ]] || return 0
    local dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
    pageTestModulesWanted "$dir" || return 0
    # Two builds of the tree at once install them once: the second waits, then finds them.
    local lock
    exec {lock}<"$dir/package-lock.json"
    flock "$lock"
    if pageTestModulesWanted "$dir"; then
        echo "Installing the page test's node modules"
        npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
    fi
    exec {lock}<&-
}

if [[ ${#missing[@]} -eq 0 ]]; then
    installPageTestModules
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "    sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
installPageTestModules
