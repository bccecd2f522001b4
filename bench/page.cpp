// The page in headless Chromium against the native build on the same machine: each screen's
// frame cost, the download and the time from load to the first frame, a phone's loads on a
// slow network (DevTools' throttling: 1.6 Mbit/s, 150 ms, the processor 4 times slower), and a
// visit on a phone-class core (the processor 4 times slower): its longest main-thread tasks
// and its steady frames' game work. The page's figures come from tests/web/page_bench.mjs,
// the native ones from a session here, measured alike: frames drawn back to back in groups,
// each group finished on the device once, and each frame's own work on the game's thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/session.h"
#include "bench/table.h"
#include "engine/core/engine.h"

namespace bench {

namespace {

constexpr const char* kSection = "In a browser";
constexpr const char* kPhoneSection = "In a browser on a phone-class core";
constexpr int kWarmUpFrames = 10;
constexpr int kGroups = 9;
constexpr int kGroupFrames = 10;
constexpr double kMostFrameRatio = 1.5;
constexpr double kMostDownloadMb = 15.0;
constexpr double kMostFirstFrameMs = 2000.0;
// A phone's loads: the page's bar on the screen once the page has arrived, the splash from the
// start of the load on a slow network, and a return visit's first frame with no network.
constexpr int kPhoneLoads = 3;
constexpr double kMostBarMs = 100.0;
constexpr double kMostSplashMs = 8000.0;
constexpr double kMostOfflineFirstFrameMs = 1500.0;
// The loads' times the page's benchmark gives in a line "key<TAB>ms", and each one's most.
struct LoadTarget {
    const char* key;
    const char* row;
    double mostMs;
};
constexpr LoadTarget kLoadTargets[] = {
    {"first-frame", "page load to first frame", kMostFirstFrameMs},
    {"phone-bar", "slow phone, first visit: the progress bar after the page arrives", kMostBarMs},
    {"phone-splash", "slow phone, first visit: load to the splash", kMostSplashMs},
    {"phone-offline", "slow phone, return visit with no network: load to first frame",
     kMostOfflineFirstFrameMs},
};
// A phone-class core (the processor 4 times slower): no task on the page's main thread over
// 50 ms, what browsers call a long task, and no steady frame's game work over a frame.
constexpr int kPhoneCoreRuns = 3;
constexpr double kMostTaskMs = 50.0;
constexpr double kMostFrameWorkMs = 1000.0 / 60.0;

// A route as JSON text: the replay lines with their line breaks escaped.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

/// A native frame as the page's is measured: groups of frames drawn back to back, each
/// group finished once. Gives the median group's frame and the game's own work of a frame in
/// the median group, its CPU time on the game thread before the group is finished (the
/// rasteriser's threads left out, as the page's main thread leaves out the browser's GPU
/// process), in milliseconds.
struct NativeFrame {
    double finishedMs = 0.0;
    double workMs = 0.0;
};

NativeFrame nativeFrame(const ScreenRoute& screen) {
    Session session(Backend::OffscreenGl);
    if (!session.play(screen.route)) return {};
    for (int i = 0; i < kWarmUpFrames; ++i) session.engine().step(1.0 / 60.0);
    session.finish();
    std::vector<double> groups;
    std::vector<double> work;
    for (int g = 0; g < kGroups; ++g) {
        const Stopwatch watch;
        for (int i = 0; i < kGroupFrames; ++i) session.engine().step(1.0 / 60.0);
        work.push_back(watch.thread() / kGroupFrames);
        session.finish();
        groups.push_back(watch.wall() / kGroupFrames);
    }
    return {median(groups), median(work)};
}

/// Runs the page's benchmark script with `arguments`; its lines, split at tabs.
std::optional<std::vector<std::vector<std::string>>> runPageBench(
    const std::filesystem::path& source, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), (source / "tests" / "web" / "page_bench.mjs").string());
    const std::optional<std::string> output = runProgram("node", arguments);
    if (!output) return std::nullopt;
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(*output);
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        for (std::string field; std::getline(words, field, '\t');) fields.push_back(field);
        lines.push_back(std::move(fields));
    }
    return lines;
}

void pageFigures(benchmark::State& state) {
    const std::filesystem::path source = MIRAVELLE_SOURCE_DIR;
    const std::string page = MIRAVELLE_BENCH_PAGE;
    if (!std::filesystem::exists(std::filesystem::path(page) / "index.html")) {
        state.SkipWithError("no page in " MIRAVELLE_BENCH_PAGE
                            ": scripts/bench.sh makes it (scripts/web.sh --build-dir)");
        return;
    }
    for (auto _ : state) {
        // The start and the download first, on a fresh browser each time.
        const auto start = runPageBench(
            source, {"--page", page, "--loads", "3", "--phone-loads", std::to_string(kPhoneLoads),
                     "--phone-core", std::to_string(kPhoneCoreRuns)});
        if (!start) {
            state.SkipWithError("the page's benchmark did not finish (see its lines above)");
            return;
        }
        double downloadBytes = 0.0;
        for (const auto& fields : *start) {
            const auto load = std::find_if(std::begin(kLoadTargets), std::end(kLoadTargets),
                                           [&](const LoadTarget& target) {
                                               return fields.size() == 2 && fields[0] == target.key;
                                           });
            if (load != std::end(kLoadTargets)) {
                recordTarget(kSection, load->row, "ms", std::stod(fields[1]), load->mostMs, 0);
            } else if (fields.size() == 3 && fields[0] == "download") {
                const double bytes = std::stod(fields[2]);
                downloadBytes += bytes;
                record(kSection, "download: " + fields[1], "MB", bytes / 1e6);
            } else if (fields.size() == 2 && fields[0] == "download-first") {
                record(kSection, "download before the first frame (first visit)", "MB",
                       std::stod(fields[1]) / 1e6);
            } else if (fields.size() == 5 && fields[0] == "phone-core") {
                const std::string row = "a visit, " + fields[1];
                recordTarget(kPhoneSection, row, "longest task ms", std::stod(fields[2]),
                             kMostTaskMs, 1);
                record(kPhoneSection, row, "least of the runs ms", std::stod(fields[3]), 1);
                record(kPhoneSection, row, "worst frame ms", std::stod(fields[4]), 1);
            } else if (fields.size() == 2 && fields[0] == "phone-core-long-tasks") {
                recordTarget(kPhoneSection, "long tasks a PerformanceObserver saw, every run",
                             "long tasks", std::stod(fields[1]), 0, 0);
            } else if (fields.size() == 2 && fields[0] == "renderer") {
                record("Machine", "renderer (page, Chromium's WebGL)", "", fields[1]);
            }
        }
        recordTarget(kSection, "download, all of the page", "MB", downloadBytes / 1e6,
                     kMostDownloadMb);

        // Each screen in the page, then at once natively, so that load on the machine that
        // comes and goes weighs on both alike.
        const std::filesystem::path routes =
            std::filesystem::temp_directory_path() / "miravelle-page-route.json";
        for (const ScreenRoute& screen : screenRoutes()) {
            std::ofstream(routes) << "[{\"name\":" << jsonString(screen.name)
                                  << ",\"route\":" << jsonString(screen.route) << "}]";
            const auto lines =
                runPageBench(source, {"--page", page, "--routes", routes.string(), "--loads", "0"});
            const NativeFrame native = nativeFrame(screen);
            if (!lines) continue;
            const std::string row = std::string(screen.name) + " (page in Chromium, native on GL)";
            for (const auto& fields : *lines) {
                if (fields.size() == 3 && fields[0] == "frame") {
                    // The whole frame, finished on the device: the page's WebGL goes through the
                    // browser's GPU process, whose work weighs on it as the rasteriser's threads
                    // weigh on the native one.
                    const double pageMs = std::stod(fields[2]);
                    record(kSection, row, "page frame ms", pageMs);
                    record(kSection, row, "native frame ms", native.finishedMs);
                    if (native.finishedMs > 0.0) {
                        record(kSection, row, "frame page/native", pageMs / native.finishedMs);
                    }
                } else if (fields.size() == 4 && fields[0] == "frame-work") {
                    const double pageMs = std::stod(fields[2]);
                    record(kSection, row, "page ms", pageMs);
                    record(kSection, row, "native ms", native.workMs);
                    if (native.workMs > 0.0) {
                        recordTarget(kSection, row, "page/native", pageMs / native.workMs,
                                     kMostFrameRatio);
                    }
                } else if (fields.size() == 4 && fields[0] == "frame-work-phone") {
                    const std::string phoneRow =
                        std::string(screen.name) + ", a steady frame's game work";
                    record(kPhoneSection, phoneRow, "frame ms", std::stod(fields[2]));
                    recordTarget(kPhoneSection, phoneRow, "worst ms", std::stod(fields[3]),
                                 kMostFrameWorkMs);
                }
            }
        }
        std::filesystem::remove(routes);
    }
}

const bool kRegistered = [] {
    registerOnce("page/Chromium", pageFigures);
    return true;
}();

}  // namespace

}  // namespace bench
