// Heap allocations per steady frame of each screen, counted by a replaced operator new on the
// game's thread: the update (input, actions, particles, timers) allocates nothing, and the
// whole frame with its drawing is shown beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void* allocate(std::size_t size) {
    if (t_counting) ++t_allocations;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (t_counting) ++t_allocations;
    const auto align = std::size_t(alignment);
    void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace bench {

namespace {

constexpr const char* kSection = "Allocations per steady frame";
// Both counts end before the splash hands over to the main menu, two seconds in.
constexpr int kWarmFrames = 6;
constexpr int kCountedFrames = 40;

/// Allocations per frame over kCountedFrames frames, drawn or not.
double allocationsPerFrame(Session& session, bool drawn) {
    session.engine().setDrawEveryFrame(drawn);
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < kCountedFrames; ++i) session.frame();
    t_counting = false;
    session.engine().setDrawEveryFrame(true);
    return double(t_allocations) / kCountedFrames;
}

void allocations(benchmark::State& state, const ScreenRoute& screen) {
    double update = 0.0, frame = 0.0;
    for (auto _ : state) {
        Session session(Backend::OffscreenGl);
        session.play(screen.route);
        for (int i = 0; i < kWarmFrames; ++i) session.frame();
        update = allocationsPerFrame(session, false);
        frame = allocationsPerFrame(session, true);
    }
    state.counters["update"] = update;
    recordTarget(kSection, screen.name, "update", update, 0.0);
    record(kSection, screen.name, "update + draw (GL)", frame);
}

const bool kRegistered = [] {
    for (const ScreenRoute& screen : kScreens) {
        benchmark::RegisterBenchmark((std::string("allocations/") + screen.name).c_str(),
                                     allocations, screen)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

}  // namespace bench
