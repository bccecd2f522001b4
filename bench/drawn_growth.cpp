// Growth with what a frame draws: the frame with 1,000, 5,000 and 20,000 live particles of one
// effect, and with 100, 1,000 and 5,000 sprites of one picture, each against the first row of
// its kind. Its CPU time (the whole process's: on GL the rasteriser's threads draw) must grow
// no faster than what is drawn (linear or better), and the sprites of one picture reach the
// device in few calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_effect.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"

namespace bench {

namespace {

constexpr const char* kSection = "Growth with what a frame draws";
constexpr int kMeasuredFrames = 120;
constexpr int kCountedFrames = 10;
constexpr const char* kParticlePicture = "particle_star.png";
constexpr const char* kSpritePicture = "Home-Button.png";
/// Seconds each particle lives: after it the effect holds its whole count.
constexpr float kParticleLifeSeconds = 2.0f;

struct Load {
    const char* name;  ///< "%d ..." with the count
    bool particles;    ///< else sprites
    std::vector<int> counts;
};
const Load kLoads[] = {
    {"live particles", true, {1000, 5000, 20000}},
    {"sprites of one picture", false, {100, 1000, 5000}},
};

/// Counts the device calls of the frames it watches.
class CallCounter : public eng::DeviceCallObserver {
public:
    void geometry(SDL_Texture*, int, bool, const SDL_Rect*, std::span<const SDL_Vertex>,
                  std::span<const int>) override {
        ++calls;
    }
    void copy(SDL_Texture*, int, eng::Color4B, const SDL_Rect*, const int (&)[4],
              const float (&)[4], double, int) override {
        ++calls;
    }
    long calls = 0;
};

/// One endless effect spread over the window whose particles all live kParticleLifeSeconds,
/// so once they have it holds `count` of them.
std::unique_ptr<eng::Node> particles(eng::Engine& engine, int count) {
    auto config = std::make_shared<eng::EmitterConfig>();
    config->maxParticles = count;
    config->duration = -1.0f;
    config->lifespan = kParticleLifeSeconds;
    config->angleVariance = 180.0f;
    config->speed = 20.0f;
    config->speedVariance = 10.0f;
    config->sourcePositionVariance = {360, 480};
    config->startSize = 24.0f;
    config->startColour = {1.0f, 0.9f, 0.8f, 0.8f};
    config->finishColour = {0.8f, 0.6f, 1.0f, 0.4f};
    config->texture = engine.textures().get(kParticlePicture);
    auto effect = eng::ParticleEffect::create(std::move(config));
    effect->setPosition(384, 512);
    return effect;
}

/// `count` sprites of one picture, spread over the window.
std::unique_ptr<eng::Node> sprites(int count) {
    auto layer = eng::Layer::create();
    for (int i = 0; i < count; ++i) {
        auto sprite = eng::ImageNode::create(kSpritePicture);
        sprite->setPosition(float(44 + (i * 37) % 680), float(44 + (i * 53) % 936));
        layer->addChild(std::move(sprite));
    }
    return layer;
}

struct Figures {
    double frameMs = 0.0;
    double cpuMs = 0.0;  ///< the whole process's, the rasteriser's threads included
    double threadCpuMs = 0.0;
    double deviceCalls = 0.0;
    std::size_t alive = 0;
};

Figures measure(Session& session, const Load& load, int count) {
    eng::Engine& engine = session.engine();
    auto scene = eng::Scene::create();
    eng::Node* drawn = scene->addChild(load.particles ? particles(engine, count) : sprites(count));
    engine.runScene(std::move(scene));
    TimedReplay warmUp(session);
    // Long enough for every particle to be born; the sprites' picture goes up in the first.
    warmUp.idle(load.particles ? int(kParticleLifeSeconds * 60.0f) + 30 : 30);

    Figures figures;
    CallCounter counter;
    session.renderer().setObserver(&counter);
    TimedReplay counted(session);
    counted.idle(kCountedFrames);
    session.renderer().setObserver(nullptr);
    figures.deviceCalls = double(counter.calls) / kCountedFrames;

    std::vector<double> wall, cpu, thread;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const Stopwatch watch;
        session.frame();
        wall.push_back(watch.wall());
        cpu.push_back(watch.cpu());
        thread.push_back(watch.thread());
    }
    figures.frameMs = median(wall);
    figures.cpuMs = median(cpu);
    figures.threadCpuMs = median(thread);
    if (const auto* effect = dynamic_cast<const eng::ParticleEffect*>(drawn)) {
        figures.alive = effect->particleCount();
    }
    return figures;
}

/// "5,000 sprites ...": the count with its thousands marked, then what it counts.
std::string withCount(int count, const char* what) {
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + " " + what;
}

void growth(benchmark::State& state, Backend backend, const Load& load) {
    std::vector<Figures> rows;
    for (auto _ : state) {
        Session session(backend);
        session.play("wait 0.1");
        for (int count : load.counts) rows.push_back(measure(session, load, count));
    }
    const std::string suffix = std::string(" (") + backendLabel(backend) + ")";
    const Figures& first = rows.front();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Figures& row = rows[i];
        const int count = load.counts[i];
        const std::string name = withCount(count, load.name) + suffix;
        if (load.particles) record(kSection, name, "particles alive", double(row.alive), 0);
        record(kSection, name, "frame ms", row.frameMs);
        record(kSection, name, "CPU ms", row.cpuMs);
        record(kSection, name, "game thread CPU ms", row.threadCpuMs);
        record(kSection, name, "device calls", row.deviceCalls, 1);
        record(kSection, name, "frame × first row", row.frameMs / first.frameMs);
        record(kSection, name, "game thread CPU × first row", row.threadCpuMs / first.threadCpuMs);
        // Linear or better: at most as many times the first row's work as it draws. CPU time
        // holds still under the machine's load, which the wall time shares.
        recordTarget(kSection, name, "CPU × first row", row.cpuMs / first.cpuMs,
                     double(count) / double(load.counts.front()));
    }
    state.counters["frame_ms_last"] = rows.back().frameMs;
}

const bool kRegistered = [] {
    registerPerBackend("growth_drawn", growth, kLoads);
    return true;
}();

}  // namespace

}  // namespace bench
