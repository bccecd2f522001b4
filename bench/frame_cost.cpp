// Frame cost per screen, against the floor: the same frames' device calls, recorded from
// the engine and replayed straight into SDL with no engine in between, in the same run.
// Engine and floor frames alternate, so whatever else the machine does weighs on both.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"
#include "engine/render/sdl_renderer.h"

namespace bench {

namespace {

constexpr int kWarmUpFrames = 10;
constexpr int kRecordedFrames = 30;
// Each screen gets about a second and a half of engine and floor frames, within these.
constexpr int kMeasuredFramesAtLeast = 30;
constexpr int kMeasuredFramesAtMost = 240;
constexpr double kMeasuredMs = 1500.0;
constexpr const char* kSection = "Frame cost per screen";

/// Every device call of some frames, kept so they can be drawn again as they were.
class FrameRecorder : public eng::DeviceCallObserver {
public:
    void startFrame() { m_frames.emplace_back(); }

    void geometry(SDL_Texture* texture, int blendMode, bool nearest, const SDL_Rect* clip,
                  std::span<const SDL_Vertex> vertices, std::span<const int> indices) override {
        Frame& frame = m_frames.back();
        Call call;
        call.texture = texture;
        call.clip = clip ? std::optional<SDL_Rect>(*clip) : std::nullopt;
        call.blendMode = blendMode;
        call.nearest = nearest;
        call.firstVertex = frame.vertices.size();
        call.vertexCount = vertices.size();
        call.firstIndex = frame.indices.size();
        call.indexCount = indices.size();
        frame.calls.push_back(call);
        frame.vertices.insert(frame.vertices.end(), vertices.begin(), vertices.end());
        frame.indices.insert(frame.indices.end(), indices.begin(), indices.end());
    }

    void copy(SDL_Texture* texture, int blendMode, eng::Color4B colour, const SDL_Rect* clip,
              const int (&source)[4], const float (&destination)[4], double angleDegrees,
              int flip) override {
        Call call;
        call.texture = texture;
        call.clip = clip ? std::optional<SDL_Rect>(*clip) : std::nullopt;
        call.blendMode = blendMode;
        call.isCopy = true;
        call.colour = colour;
        std::copy(std::begin(source), std::end(source), call.source);
        std::copy(std::begin(destination), std::end(destination), call.destination);
        call.angle = angleDegrees;
        call.flip = flip;
        m_frames.back().calls.push_back(call);
    }

    std::size_t frameCount() const { return m_frames.size(); }
    double callsPerFrame() const {
        std::size_t calls = 0;
        for (const Frame& frame : m_frames) calls += frame.calls.size();
        return m_frames.empty() ? 0.0 : double(calls) / double(m_frames.size());
    }

    /// Draws recorded frame `index` into the back buffer as the engine's frame reached the
    /// device: cleared to black, the same calls in the same order, presented.
    void replay(std::size_t index, SDL_Renderer* renderer) const {
        const Frame& frame = m_frames[index % m_frames.size()];
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Call& call : frame.calls) {
            const auto mode = static_cast<SDL_BlendMode>(call.blendMode);
            SDL_RenderSetClipRect(renderer, call.clip ? &*call.clip : nullptr);
            if (call.isCopy) {
                SDL_SetTextureBlendMode(call.texture, mode);
                SDL_SetTextureColorMod(call.texture, call.colour.r, call.colour.g, call.colour.b);
                SDL_SetTextureAlphaMod(call.texture, call.colour.a);
                const SDL_Rect from{call.source[0], call.source[1], call.source[2], call.source[3]};
                const SDL_FRect rect{call.destination[0], call.destination[1], call.destination[2],
                                     call.destination[3]};
                SDL_RenderCopyExF(renderer, call.texture, &from, &rect, call.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(call.flip));
                continue;
            }
            if (call.texture) {
                SDL_SetTextureBlendMode(call.texture, mode);
                eng::setScaleMode(renderer, call.texture, call.nearest);
            } else {
                SDL_SetRenderDrawBlendMode(renderer, mode);
            }
            SDL_RenderGeometry(renderer, call.texture, frame.vertices.data() + call.firstVertex,
                               int(call.vertexCount), frame.indices.data() + call.firstIndex,
                               int(call.indexCount));
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderPresent(renderer);
    }

private:
    struct Call {
        SDL_Texture* texture = nullptr;
        int blendMode = 0;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        bool isCopy = false;
        bool nearest = false;
        std::optional<SDL_Rect> clip;
        eng::Color4B colour;
        int source[4] = {};
        float destination[4] = {};
        double angle = 0.0;
        int flip = 0;
    };
    struct Frame {
        std::vector<Call> calls;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Frame> m_frames;
};

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> thread;
    void add(const Stopwatch& watch) {
        wall.push_back(watch.wall());
        cpu.push_back(watch.cpu());
        thread.push_back(watch.thread());
    }
};

/// The median of each engine frame over the floor frame drawn right after it: load that
/// comes and goes on the machine weighs on both frames of a pair alike.
double pairedRatio(const std::vector<double>& engine, const std::vector<double>& floor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < engine.size() && i < floor.size(); ++i) {
        if (floor[i] > 0.0) ratios.push_back(engine[i] / floor[i]);
    }
    return median(ratios);
}

void frameCost(benchmark::State& state, Backend backend, const ScreenRoute& screen) {
    Session session(backend);
    if (!session.play(screen.route)) state.SkipWithError("the route has unreadable lines");
    // Pictures a screen shows for the first time are decoded and uploaded now, not below.
    for (int i = 0; i < kWarmUpFrames; ++i) session.frame();
    FrameRecorder recorder;
    session.renderer().setObserver(&recorder);
    for (int i = 0; i < kRecordedFrames; ++i) {
        recorder.startFrame();
        session.frame();
    }
    session.renderer().setObserver(nullptr);

    const eng::Scene* measured = session.engine().runningScene();
    Samples engineFrames, floorFrames;
    std::size_t replayed = 0;
    for (auto _ : state) {
        const Stopwatch all;
        for (int i = 0; i < kMeasuredFramesAtMost; ++i) {
            if (i >= kMeasuredFramesAtLeast && all.wall() > kMeasuredMs) break;
            // A screen that moves on by itself (the splash) is measured while it shows.
            if (session.engine().runningScene() != measured || session.engine().pendingScene()) {
                break;
            }
            const Stopwatch engineWatch;
            session.frame();
            engineFrames.add(engineWatch);
            const Stopwatch floorWatch;
            recorder.replay(replayed++, session.sdlRenderer());
            session.finish();
            floorFrames.add(floorWatch);
        }
    }

    const double engineMs = median(engineFrames.wall);
    const double floorMs = median(floorFrames.wall);
    const double engineCpu = median(engineFrames.cpu);
    const double floorCpu = median(floorFrames.cpu);
    state.counters["engine_ms"] = engineMs;
    state.counters["floor_ms"] = floorMs;
    const double ratio = pairedRatio(engineFrames.wall, floorFrames.wall);
    state.counters["ratio"] = ratio;
    state.counters["device_calls"] = recorder.callsPerFrame();
    state.counters["frames"] = double(engineFrames.wall.size());

    record("Machine", std::string("renderer (") + backendLabel(backend) + ")", "",
           session.deviceName());
    const std::string row = std::string(screen.name) + " (" + backendLabel(backend) + ")";
    record(kSection, row, "engine ms", engineMs);
    record(kSection, row, "engine CPU ms", engineCpu);
    record(kSection, row, "floor ms", floorMs);
    record(kSection, row, "floor CPU ms", floorCpu);
    record(kSection, row, "engine game thread CPU ms", median(engineFrames.thread));
    record(kSection, row, "floor game thread CPU ms", median(floorFrames.thread));
    record(kSection, row, "device calls", recorder.callsPerFrame(), 1);
    record(kSection, row, "game thread CPU engine/floor",
           pairedRatio(engineFrames.thread, floorFrames.thread));
    record(kSection, row, "engine/floor", ratio);
    // CPU time holds still under the machine's load, which the wall time shares; the whole
    // process's counts the rasteriser's threads, where a GL frame's drawing is done.
    recordTarget(kSection, row, "CPU engine/floor", pairedRatio(engineFrames.cpu, floorFrames.cpu),
                 1.10);
}

const bool kRegistered = [] {
    registerPerBackend("frame_cost", frameCost, screenRoutes());
    return true;
}();

}  // namespace

}  // namespace bench
