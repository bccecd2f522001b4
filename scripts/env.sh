# Sourced by play.sh and test.sh: where the repository is and what CMake needs to find.
REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export REPO_ROOT

# CMake's JNI lookup needs to be told which JDK to use when JAVA_HOME is not set.
if [[ -z "${JAVA_HOME:-}" ]] && command -v javac >/dev/null 2>&1; then
    JAVA_HOME="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
    export JAVA_HOME
fi

# For the long-run scripts: builds the runner of the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and copies it into a fresh build/NAME folder, so that a build
# during the run leaves it alone. Sets `work` to that folder and `runner` to the copy, and
# names SDL's headless drivers.
prepareSanitizedRunner() {
    "$REPO_ROOT/scripts/setup.sh"
    cmake --preset test >/dev/null
    cmake --build --preset test --target miravelle
    work="$REPO_ROOT/build/$1"
    rm -rf "$work"
    mkdir -p "$work"
    runner="$work/miravelle"
    cp "$REPO_ROOT/build/test/desktop/miravelle" "$runner"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
}
