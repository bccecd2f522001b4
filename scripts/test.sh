#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: what CI runs.
#
#   ./scripts/test.sh            # all three below, one after another
#   ./scripts/test.sh --test     # the whole suite under AddressSanitizer and UBSan, with the
#                                # page in Chromium
#   ./scripts/test.sh --release  # the whole suite in the release build (optimised, no
#                                # sanitizers), where every test must hold as well
#   ./scripts/test.sh --tsan     # the threaded parts under ThreadSanitizer (build/tsan)
#
# --tsan builds the engine, the runner and the programs of the decoding, preload, cold-walk and
# background-save tests with ThreadSanitizer, runs those tests and a short child monkey, and
# fails on any report; tests/thread_suppressions.txt names the libraries whose own locks it
# cannot see.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"

# The tests that decode pictures or save them on threads while the game plays, by ctest name.
readonly TSAN_TESTS='^(PictureLoaderTest|TextureTest|EveryScreen/Preload|PngSaverTest|Backends/PngSaverBackendTest)\.|ColdWalk|SecondRoundDecodes'
readonly TSAN_MONKEY_EVENTS="${TSAN_MONKEY_EVENTS:-2000}"

runThreadSanitizer() {
    ./scripts/setup.sh
    cmake --preset tsan
    cmake --build --preset tsan --target miravelle tests_render tests_engine tests_frames
    local work="$REPO_ROOT/build/tsan/tsan_run"
    rm -rf "$work"
    mkdir -p "$work"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    # Every report is printed, and any report fails the program that had it.
    export TSAN_OPTIONS="suppressions=$REPO_ROOT/tests/thread_suppressions.txt halt_on_error=0 exitcode=66 second_deadlock_stack=1"
    local status=0
    ctest --test-dir build/tsan -R "$TSAN_TESTS" -j 4 --output-on-failure --timeout 600 ||
        status=1
    echo "miravelle: a child monkey of $TSAN_MONKEY_EVENTS events under ThreadSanitizer"
    if ! build/tsan/desktop/miravelle --headless --monkey "$TSAN_MONKEY_EVENTS" --seed 1 --child \
        --fingers 2 --data-dir "$work/data" --shots "$work/shots" --log "$work/monkey.log" \
        >"$work/monkey.out" 2>&1; then
        cat "$work/monkey.out"
        status=1
    fi
    tail -n 2 "$work/monkey.out"
    if [[ $status -eq 0 ]]; then
        echo "miravelle: ThreadSanitizer reported nothing"
    else
        echo "miravelle: ThreadSanitizer or a test failed (above)" >&2
    fi
    return $status
}

case "${1:-}" in
    "")
        # The test build (sanitizers and the page), then the release build, then the threads.
        "$0" --test
        "$0" --release
        "$0" --tsan
        exit
        ;;
    --test) preset=test ;;
    --release) preset=release ;;
    --tsan)
        runThreadSanitizer
        exit
        ;;
    *)
        echo "usage: $0 [--test | --release | --tsan]" >&2
        exit 2
        ;;
esac

if [[ $preset == test ]]; then
    ./scripts/setup.sh --web
else
    ./scripts/setup.sh
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
# As many tests at once as there are cores (up to the preset's eight): more only stretches
# each one's time without finishing sooner.
jobs="$(nproc)"
ctest --preset "$preset" -j "$((jobs < 8 ? jobs : 8))"
