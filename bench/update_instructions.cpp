#include "bench/update_instructions.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/child_process.h"
#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"

namespace bench {

int runUpdateInstructions(int, char**) {
    for (const ScreenRoute& screen : screenRoutes()) {
        // The software renderer: update costs the same on either, and valgrind runs it well.
        Session session(Backend::Software);
        session.play(screen.route);
        session.play("wait 0.5");
        // A drawn frame, as every frame of the game is: an effect learns there whether its
        // particles could be seen.
        session.frame();
        eng::Engine& engine = session.engine();
        engine.setDrawEveryFrame(false);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < kUpdateInstructionFrames; ++i) engine.step(1.0 / 60.0);
        CALLGRIND_DUMP_STATS_AT(screen.name.c_str());
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%s\n", screen.name.c_str());
    }
    std::fflush(stdout);
    return 0;
}

namespace {

constexpr const char* kSection = "Update per steady frame (callgrind)";
constexpr double kInstructionsLimit = 20000.0;

/// The value after `prefix` on the first line of `dump` that starts with it, or "".
std::string dumpField(const std::filesystem::path& dump, const std::string& prefix) {
    std::ifstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return {};
}

// Runs the child under callgrind, as scripts/update_instructions.sh does, and records each
// screen's instructions per frame: one dump per screen, its trigger naming it.
void updateInstructions(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("miravelle-callgrind-" + std::to_string(getpid()));
    bool ran = false;
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        ran = runProgram("valgrind", {"--tool=callgrind", "--instr-atstart=no",
                                      "--log-file=" + (out / "valgrind.log").string(),
                                      "--callgrind-out-file=" + (out / "callgrind.out").string(),
                                      std::filesystem::read_symlink("/proc/self/exe").string(),
                                      kUpdateInstructionsOption})
                  .has_value();
    }
    if (!ran) {
        record(kSection, "valgrind did not run (scripts/setup.sh valgrind)", "instructions", "");
        state.SkipWithError("valgrind did not run");
    }
    // Dump N follows dump N - 1, the screens in the child's order.
    for (int part = 1;; ++part) {
        const auto dump = out / ("callgrind.out." + std::to_string(part));
        if (!std::filesystem::exists(dump)) break;
        const std::string name = dumpField(dump, "desc: Trigger: Client Request: ");
        const std::string total = dumpField(dump, "summary: ");
        if (name.empty() || total.empty()) continue;
        recordTarget(kSection, name, "instructions", std::stod(total) / kUpdateInstructionFrames,
                     kInstructionsLimit, 0);
    }
    std::filesystem::remove_all(out);
}

const bool kRegistered = [] {
    registerOnce("update_instructions", updateInstructions);
    return true;
}();

}  // namespace

}  // namespace bench
