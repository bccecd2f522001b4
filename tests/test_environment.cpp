// Linked into every test program: headless SDL drivers, so a test program behaves the same
// whether ctest, a preset or a person starts it. The leak checker's settings come with
// tools/leak_checks, which the test build's runner shares.
#include <cstdlib>

namespace {

const bool kHeadlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
