// Frame cost: one 1/60 s frame of the game headless (input, actions, timers, drawing), and
// the same frame against the renderer's own floor (a scene that only clears the view).
#include <benchmark/benchmark.h>

#include "app/host_boot.h"
#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"

namespace {

// Stderr logging goes off before the host exists, so its start-up logs nothing there, and silent
// audio takes the place of sound output.
std::unique_ptr<GameHost> bootHeadless() {
    eng::Log::setStderrEnabled(false);
    HostOptions options;
    options.assetDir = MIRAVELLE_BENCH_ASSETS;
    options.dataDir = "/tmp/miravelle-bench/";
    options.audio = eng::makeSilentAudio();
    return std::make_unique<GameHost>(std::move(options));
}

void frames(benchmark::State& state, GameHost& host) {
    auto* renderer = host.engine().renderer();
    // Each iteration advances the game by a fixed 1/60 s whatever real time it takes, so 600
    // iterations play ten seconds.
    for (auto _ : state) host.driver().advance(1.0 / 60.0);
    if (renderer)
        state.counters["draw_calls_per_frame"] =
            double(renderer->drawCalls()) / double(state.iterations() + 1);
}

void BM_MainMenuFrame(benchmark::State& state) {
    auto host = bootHeadless();
    host->driver().advance(2.2);  // past the splash
    // Leaves the draw calls made on the way here out of the per-frame count.
    host->engine().renderer()->resetDrawCalls();
    frames(state, *host);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptySceneFrame(benchmark::State& state) {
    auto host = bootHeadless();
    host->engine().replaceScene(eng::Scene::create());
    // One frame passes before the count restarts, so the change of scene stays out of the timed
    // loop.
    host->driver().advance(1.0 / 60.0);
    host->engine().renderer()->resetDrawCalls();
    frames(state, *host);
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_ManyPulsingImages(benchmark::State& state) {
    auto host = bootHeadless();
    auto scene = eng::Scene::create();
    for (int i = 0; i < state.range(0); ++i) {
        auto* image = scene->addChild(eng::ImageNode::create("Play-Button.png"));
        // Strides of 37 and 53, wrapped at 700 and 950, scatter the images over x 40 to 739 and y
        // 40 to 989: image 19 lands at 43, 97.
        image->setPosition(float(40 + (i * 37) % 700), float(40 + (i * 53) % 950));
        // The pulse repeats without end, so each image still has a running action however many
        // iterations are timed.
        image->runAction(
            eng::repeatForever(eng::sequence(eng::scaleTo(0.7f, 0.9f), eng::scaleTo(0.7f, 1.0f))));
    }
    host->engine().replaceScene(std::move(scene));
    host->driver().advance(1.0 / 60.0);
    frames(state, *host);
}
BENCHMARK(BM_ManyPulsingImages)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
