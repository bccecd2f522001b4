// The page in headless Chromium against the native build on the same machine: each screen's
// frame cost, the download and the time from load to the first frame, and a phone's loads on
// a slow network (DevTools' throttling: 1.6 Mbit/s, 150 ms, the processor 4 times slower).
// The page's figures come from tests/web/page_bench.mjs, the native ones from a session here,
// measured alike: frames drawn back to back in groups, each group finished on the device once.
#include <benchmark/benchmark.h>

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
/// group finished once; the median group's frame in milliseconds.
double nativeFrameMs(const ScreenRoute& screen) {
    Session session(Backend::OffscreenGl);
    if (!session.play(screen.route)) return 0.0;
    for (int i = 0; i < kWarmUpFrames; ++i) session.engine().step(1.0 / 60.0);
    session.finish();
    std::vector<double> groups;
    for (int g = 0; g < kGroups; ++g) {
        const Stopwatch watch;
        for (int i = 0; i < kGroupFrames; ++i) session.engine().step(1.0 / 60.0);
        session.finish();
        groups.push_back(watch.wall() / kGroupFrames);
    }
    return median(groups);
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
            source, {"--page", page, "--loads", "3", "--phone-loads", std::to_string(kPhoneLoads)});
        if (!start) {
            state.SkipWithError("the page's benchmark did not finish (see its lines above)");
            return;
        }
        double downloadBytes = 0.0;
        for (const auto& fields : *start) {
            if (fields.size() == 3 && fields[0] == "download") {
                const double bytes = std::stod(fields[2]);
                downloadBytes += bytes;
                record(kSection, "download: " + fields[1], "MB", bytes / 1e6);
            } else if (fields.size() == 2 && fields[0] == "first-frame") {
                recordTarget(kSection, "page load to first frame", "ms", std::stod(fields[1]),
                             kMostFirstFrameMs, 0);
            } else if (fields.size() == 2 && fields[0] == "download-first") {
                record(kSection, "download before the first frame (first visit)", "MB",
                       std::stod(fields[1]) / 1e6);
            } else if (fields.size() == 2 && fields[0] == "phone-bar") {
                recordTarget(kSection,
                             "slow phone, first visit: the progress bar after the page arrives",
                             "ms", std::stod(fields[1]), kMostBarMs, 0);
            } else if (fields.size() == 2 && fields[0] == "phone-splash") {
                recordTarget(kSection, "slow phone, first visit: load to the splash", "ms",
                             std::stod(fields[1]), kMostSplashMs, 0);
            } else if (fields.size() == 2 && fields[0] == "phone-offline") {
                recordTarget(kSection,
                             "slow phone, return visit with no network: load to first frame", "ms",
                             std::stod(fields[1]), kMostOfflineFirstFrameMs, 0);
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
            const double native = nativeFrameMs(screen);
            if (!lines) continue;
            for (const auto& fields : *lines) {
                if (fields.size() != 3 || fields[0] != "frame") continue;
                const double pageMs = std::stod(fields[2]);
                const std::string row =
                    std::string(screen.name) + " (page in Chromium, native on GL)";
                record(kSection, row, "page ms", pageMs);
                record(kSection, row, "native ms", native);
                if (native > 0.0) {
                    recordTarget(kSection, row, "page/native", pageMs / native, kMostFrameRatio);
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
