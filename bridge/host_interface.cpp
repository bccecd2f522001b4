#include "bridge/host_interface.h"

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

std::unique_ptr<HostInterface> setHost(std::unique_ptr<HostInterface> newHost) {
    return std::exchange(g_currentHost, std::move(newHost));
}

HostInterface& host() {
    if (g_currentHost) return *g_currentHost;
    return g_absentHost;
}

}  // namespace bridge
