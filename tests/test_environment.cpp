// Linked into every test program: headless SDL drivers and the sanitizer settings, so a test
// program behaves the same whether ctest, a preset or a person starts it.
#include <cstdlib>

// Mesa's software GL keeps allocations until the process ends; leaks are not what the
// address sanitizer is here for.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {
const bool kHeadlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
