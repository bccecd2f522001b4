// The leak checker's settings for every test program and the test build's runner, so that a
// program behaves the same whether ctest, a test or a person starts it, wherever it lies.
//
// Leaks are checked. The GL driver keeps some of its allocations until the process ends; the
// suppressions (tests/leak_suppressions.txt, built in) name the driver's libraries, and nothing
// else. Dynamic TLS is not tracked: the leak checker's tracer crashes on the driver's TLS block
// (only libraries loaded at run time have one, and their allocations are the driver's).
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

std::string_view embeddedLeakSuppressions();

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:intercept_tls_get_addr=0";
}

// The built-in text ends in a NUL.
extern "C" const char* __lsan_default_suppressions() {
    return embeddedLeakSuppressions().data();
}

namespace {

// The library names of the suppressions ("leak:NAME" lines). Never freed: libraries are
// closed during exit too, after static objects are gone.
const std::vector<std::string>& driverLibraries() {
    static const auto* names = [] {
        auto* found = new std::vector<std::string>();
        std::string_view text = embeddedLeakSuppressions();
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (line.rfind("leak:", 0) == 0 && line.size() > 5) found->emplace_back(line.substr(5));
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
// none of the driver's allocations, so no suppression would match them. Here the driver
// libraries stay loaded instead; every other library unloads as usual.
extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    if (isDriverLibrary(handle)) return 0;
    return next ? next(handle) : 0;
}
