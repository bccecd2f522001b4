// The bridge's host in a page: every request goes to the page's JavaScript host, which
// shares, opens links, shows the exit question or stands in for an ad.

#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "bridge/host_interface.h"
#include "engine/platform/log.h"
#include "web/page.h"

namespace {

// clang-format off
EM_JS(int, pageHostCall, (const char* method, const char* signature, int hasArgument,
                          double argument), {
    return Miravelle.host.call(UTF8ToString(method), UTF8ToString(signature),
                               hasArgument ? argument : undefined) ? 1 : 0;
});
// clang-format on

/// Logs each request as the desktop host does; the page's host answers it.
class PageHost final : public bridge::HostInterface {
public:
    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override {
        if (!className || !method || !signature) return false;
        eng::platformLog("I", "host", bridge::requestLine(method, argument).c_str());
        // A 64-bit score reaches JavaScript as a double, exact up to 2^53.
        return pageHostCall(method, signature, argument ? 1 : 0,
                            argument ? double(*argument) : 0.0) != 0;
    }
};

}  // namespace

namespace web {

std::unique_ptr<bridge::HostInterface> makePageHost() {
    return std::make_unique<PageHost>();
}

}  // namespace web
