// Peak resident memory over the typical visit, and after the same visit a second time: the
// second adds next to nothing, as it decodes again the pictures the first let go of, where the
// first held them.
#include "bench/visit_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/child_process.h"
#include "bench/session.h"
#include "bench/table.h"
#include "bench/timed_replay.h"
#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "tests/frames/routes.h"

namespace bench {

namespace {

constexpr const char* kSection = "Memory";
constexpr double kSecondVisitLimitPercent = 2.0;
/// A typical visit's peak: the pictures held for what may be drawn soon, not for a round.
constexpr double kVisitLimitMiB[] = {185.0, 110.0};

/// VmHWM: the most resident memory the process has had, in KiB.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string typicalVisit() {
    std::ifstream file(MIRAVELLE_SOURCE_DIR "/tests/photo/typical_visit.replay");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void memory(benchmark::State& state, Backend backend) {
    double first = NAN, second = NAN, pictures = NAN;
    for (auto _ : state) {
        const auto output =
            runSelf({kVisitMemoryOption, backend == Backend::Software ? "software" : "gl"});
        if (!output ||
            std::sscanf(output->c_str(), "%lf %lf %lf", &first, &second, &pictures) != 3) {
            state.SkipWithError("the visit's child process failed");
        }
    }
    const std::string suffix = std::string(" (") + backendLabel(backend) + ")";
    const std::string row = "typical visit" + suffix;
    recordTarget(kSection, row, "peak MiB", first / 1024.0,
                 kVisitLimitMiB[backend == Backend::Software ? 1 : 0], 1);
    record(kSection, row, "pictures held at the end MiB", pictures / 1024.0, 1);
    const std::string again = "the same visit again" + suffix;
    record(kSection, again, "peak MiB after both", second / 1024.0, 1);
    recordTarget(kSection, again, "second visit adds %", (second / first - 1.0) * 100.0,
                 kSecondVisitLimitPercent);
}

constexpr double kRoundPicturesLimitMiB = 32.0;

/// The most the texture cache holds at any frame of a round of every screen in a fresh game,
/// the pictures decoded ahead among them.
void picturesOverARound(benchmark::State& state, Backend backend) {
    std::size_t peak = 0, unshown = 0, pictures = 0;
    for (auto _ : state) {
        Session session(backend);
        TimedReplay round(session);
        round.setPaced(true);
        const eng::TextureCache& cache = session.engine().textures();
        round.setAfterFrame([&] {
            peak = std::max(peak, cache.heldBytes());
            unshown = std::max(unshown, cache.laterBytes());
        });
        round.play(kRoundOfEveryScreen);
        pictures = cache.count();
    }
    const std::string row =
        std::string("pictures held over a round of every screen (") + backendLabel(backend) + ")";
    record(kSection, row, "pictures", double(pictures), 0);
    // What the texture budget bounds: decoded ahead, or kept, and shown by no node.
    record(kSection, row, "nothing shows, peak MiB", double(unshown) / double(1 << 20), 1);
    recordTarget(kSection, row, "peak MiB", double(peak) / double(1 << 20), kRoundPicturesLimitMiB,
                 1);
}

const bool kRegistered = [] {
    for (Backend backend : kBackends) {
        registerOnce(std::string("memory/") + backendLabel(backend), memory, backend);
        registerOnce(std::string("memory/round/") + backendLabel(backend), picturesOverARound,
                     backend);
    }
    return true;
}();

}  // namespace

int runVisitMemory(int argc, char** argv) {
    const Backend backend = backendArgument(argc, argv);
    const std::string visit = typicalVisit();
    if (visit.empty()) return 1;
    Session session(backend);
    // Every frame drawn, as the game draws them.
    TimedReplay(session).play(visit);
    std::printf("%ld\n", peakResidentKiB());
    TimedReplay(session).play("back\nwait 1.2\n" + visit);
    std::printf("%ld\n", peakResidentKiB());
    std::printf("%zu\n", session.engine().textures().heldBytes() / 1024);
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
