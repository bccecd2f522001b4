// Pixels drawn per frame of each screen, as many times the window as they come to, and those
// drawn with blending: pictures are blended only where they are neither opaque nor
// transparent, and a draw hidden under a later opaque one is left out.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"
#include "engine/render/render_view.h"
#include "engine/render/sdl_renderer.h"

namespace bench {

namespace {

constexpr const char* kSection = "Pixels per frame";
constexpr int kCountedFrames = 30;
constexpr double kBlendedLimit = 1.5;

void pixels(benchmark::State& state, Backend backend, const ScreenRoute& screen) {
    double drawn = 0.0, blended = 0.0;
    for (auto _ : state) {
        Session session(backend);
        if (!session.play(screen.route)) state.SkipWithError("the route has unreadable lines");
        eng::SdlRenderer& renderer = session.renderer();
        renderer.setCountingPixels(true);
        renderer.resetPixelCounts();
        for (int i = 0; i < kCountedFrames; ++i) session.frame();
        renderer.setCountingPixels(false);
        const double window = double(session.engine().renderView()->pixelWidth()) *
                              double(session.engine().renderView()->pixelHeight());
        drawn = renderer.pixelsDrawn() / kCountedFrames / window;
        blended = renderer.pixelsBlended() / kCountedFrames / window;
    }
    state.counters["blended"] = blended;
    const std::string row = std::string(screen.name) + " (" + backendLabel(backend) + ")";
    record(kSection, row, "drawn × window", drawn);
    recordTarget(kSection, row, "blended × window", blended, kBlendedLimit);
}

const bool kRegistered = [] {
    registerPerBackend("pixels", pixels, screenRoutes());
    return true;
}();

}  // namespace

}  // namespace bench
