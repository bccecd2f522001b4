// The desktop runner: the game in a window (mouse = touch), or headless with a replay.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/demo_scene.h"
#include "desktop/game_boot.h"
#include "desktop/options.h"
#include "desktop/runner.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace {

constexpr const char* kTitle = "Miravelle";
constexpr int kDesignWidth = 768;
constexpr int kDesignHeight = 1024;

std::string defaultAssetDir() {
    std::error_code error;
    if (std::filesystem::is_directory(MIRAVELLE_DEFAULT_ASSETS, error)) {
        return MIRAVELLE_DEFAULT_ASSETS;
    }
    // An installed runner carries its pack beside it.
    std::string besideExecutable;
    if (char* base = SDL_GetBasePath()) {
        besideExecutable = std::string(base) + "assets";
        SDL_free(base);
    }
    if (!besideExecutable.empty() && std::filesystem::is_directory(besideExecutable, error)) {
        return besideExecutable;
    }
    return MIRAVELLE_DEFAULT_ASSETS;
}

// The largest portrait window in the design's aspect that fits the usable display.
void windowSizeForDisplay(int& width, int& height) {
    SDL_Rect usable{0, 0, kDesignWidth, kDesignHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, kDesignWidth * 10 / 9, kDesignHeight * 10 / 9};
    }
    height = usable.h * 9 / 10;
    width = height * kDesignWidth / kDesignHeight;
    if (width > usable.w * 9 / 10) {
        width = usable.w * 9 / 10;
        height = width * kDesignHeight / kDesignWidth;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void applyOptions(const RunnerOptions& options) {
    if (!options.logFile.empty()) (void)eng::Log::openFile(options.logFile);
    eng::setAssetRoot(options.assetDir.empty() ? defaultAssetDir() : options.assetDir);
    if (!options.dataDir.empty()) eng::setWritableDir(options.dataDir);
    if (!options.language.empty()) eng::setDeviceLanguage(options.language);
    // A headless run repeats exactly; a played game differs from one start to the next.
    const auto clockSeed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::seed(options.seed.value_or(options.headless ? 1 : clockSeed));
}

int run(const RunnerOptions& options) {
    bool headless = options.headless;
    if (headless) {
        // SDL never falls back to the dummy driver by itself; it must be named before init.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display (%s); running headless\n", SDL_GetError());
        headless = true;
    }
    // Mouse and fingers are told apart by the runner itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    int status = 0;
    {
        eng::Engine engine;
        engine.audio().setBackend(eng::makeMixerAudio());
        auto makeView = [&engine, &headless] {
            if (!headless) {
                int width = 0, height = 0;
                windowSizeForDisplay(width, height);
                if (auto window = eng::RenderView::createWindow(kTitle, width, height)) {
                    engine.setRenderView(std::move(window));
                } else {
                    std::fprintf(stderr, "no window could be made; running headless\n");
                    headless = true;
                }
                // The window holds its own reference to the video subsystem.
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
            if (headless) {
                engine.setRenderView(
                    eng::RenderView::createHeadless(kTitle, kDesignWidth, kDesignHeight));
            }
        };
        const bool launched = options.demo ? bootDemo(makeView) : bootGame(makeView);
        if (!launched) eng::logWarning("the game did not finish launching");
        status = headless ? runHeadless(options, engine) : runWindow(options, engine);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("miravelle");
    std::string error;
    const auto options = parseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), error.c_str(),
                     runnerUsage(program).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(runnerUsage(program).c_str(), stdout);
        return 0;
    }
    applyOptions(*options);
    const int status = run(*options);
    eng::Log::openFile("");
    SDL_Quit();
    return status;
}
