/*
 * Holds the one host that bridge calls go to, with a fallback that refuses every call, so host()
 * has something to return even when none is set.
 */
#include "bridge/host_interface.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace bridge {
namespace {

/// No host at all: every lookup fails, so callers get only their log lines.
class AbsentHost final : public HostInterface {
public:
    bool callStatic(const char*, const char*, const char*, std::optional<std::int64_t>) override {
        return false;
    }
};

AbsentHost g_absentHost;
std::unique_ptr<HostInterface> g_currentHost;

}  // namespace

// Ownership of the previous host passes to the caller; dropping the result destroys it, along with
// any reference host() gave out. Passing null brings the fallback back.
std::unique_ptr<HostInterface> setHost(std::unique_ptr<HostInterface> newHost) {
    return std::exchange(g_currentHost, std::move(newHost));
}

HostInterface& host() {
    if (g_currentHost) return *g_currentHost;
    return g_absentHost;
}

// requestLine("showAd", nullopt) gives "showAd()", and an argument of 5 gives "showAd(5)". The
// result is cut at 255 characters, and method must not be null.
std::string requestLine(const char* method, std::optional<std::int64_t> argument) {
    char line[256];
    if (argument) {
        std::snprintf(line, sizeof line, "%s(%" PRId64 ")", method, *argument);
    } else {
        std::snprintf(line, sizeof line, "%s()", method);
    }
    return line;
}

}  // namespace bridge
