// Linked into every test program: headless SDL drivers and the sanitizer settings, so a test
// program behaves the same whether ctest, a preset or a person starts it.
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Leaks are checked in every test program. The GL driver keeps some of its allocations until
// the process ends; the suppressions file names the driver's libraries, and nothing else.
// Dynamic TLS is not tracked: the leak checker's tracer crashes on the driver's TLS block
// (only libraries loaded at run time have one, and their allocations are the driver's).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=" MIRAVELLE_LEAK_SUPPRESSIONS;
}

namespace {

const bool kHeadlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// The library names of the suppressions file ("leak:NAME" lines). Never freed: libraries
// are closed during exit too, after static objects are gone.
const std::vector<std::string>& driverLibraries() {
    static const auto* names = [] {
        auto* found = new std::vector<std::string>();
        std::ifstream file(MIRAVELLE_LEAK_SUPPRESSIONS);
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("leak:", 0) == 0 && line.size() > 5) found->push_back(line.substr(5));
        }
        return found;
    }();
    return *names;
}

bool isDriverLibrary(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return false;
    for (const std::string& name : driverLibraries()) {
        if (std::strstr(map->l_name, name.c_str())) return true;
    }
    return false;
}

}  // namespace

// SDL unloads the GL driver when its last window goes, and a leak report could then name
// none of the driver's allocations, so no suppression would match them. In tests the driver
// libraries stay loaded instead; every other library unloads as usual.
extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    if (isDriverLibrary(handle)) return 0;
    return next ? next(handle) : 0;
}
