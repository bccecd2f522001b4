// The desktop runner: the game in a window (mouse = touch), or headless with a replay.

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/host_interface.h"
#include "desktop/asset_check.h"
#include "desktop/demo_scene.h"
#include "desktop/desktop_host.h"
#include "desktop/devices.h"
#include "desktop/embedded_files.h"
#include "desktop/game_boot.h"
#include "desktop/monkey_checks.h"
#include "desktop/options.h"
#include "desktop/runner.h"
#include "desktop/stop_signals.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "game/host_boot.h"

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

// The largest window of the game's shape that fits the usable display.
void windowSizeForDisplay(int& width, int& height) {
    SDL_Rect usable{0, 0, kDesignWidth, kDesignHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, kDesignWidth * 10 / 9, kDesignHeight * 10 / 9};
    }
    const float tallest = std::min(0.9f * float(usable.h), 0.9f * float(usable.w) * kGameShape);
    height = std::max(int(tallest), 1);
    width = std::max(int(std::lround(tallest / kGameShape)), 1);
}

// The runner's own lines, apart from the game's log.
void say(const std::string& line) {
    std::printf("miravelle: %s\n", line.c_str());
    std::fflush(stdout);
}

// A fresh folder for a demo's settings and pictures, so that it never touches the player's;
// removed when the run ends.
class FreshDataFolder {
public:
    FreshDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "miravelle-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~FreshDataFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Where the game's log goes when --log names no file: the XDG state folder, where programs
// keep their logs ($XDG_STATE_HOME, else ~/.local/state); empty without a home folder.
std::string defaultLogFile() {
    std::filesystem::path dir;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/') {
        dir = state;
    } else if (home && home[0] != '\0') {
        dir = std::filesystem::path(home) / ".local" / "state";
    } else {
        return {};
    }
    return (dir / "Miravelle" / "miravelle.log").string();
}

// Opens the game's log: the file --log names, or the default one, whose last run stays beside
// it as miravelle.log.old. Returns its path, or "" when no log file could be opened.
std::string openGameLog(const std::string& named) {
    const std::string path = named.empty() ? defaultLogFile() : named;
    if (path.empty()) return {};
    if (named.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        std::filesystem::rename(path, path + ".old", ignored);
    }
    return eng::Log::openFile(path) ? path : std::string();
}

void applyOptions(const RunnerOptions& options, const std::string& assetDir) {
    eng::setAssetRoot(assetDir);
    if (!options.dataDir.empty()) eng::setWritableDir(options.dataDir);
    if (!options.language.empty()) eng::setDeviceLanguage(options.language);
    // A headless run repeats exactly; a played game differs from one start to the next.
    const auto clockSeed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::seed(options.seed.value_or(options.headless ? 1 : clockSeed));
}

// Runs the game (or the engine demo) in a window when `windowVideo` is up, else headless.
int run(const RunnerOptions& options, bool windowVideo) {
    bool headless = !windowVideo;
    // Mouse and fingers are told apart by the runner itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    int status = 0;
    {
        eng::Engine engine;
        // The monkey hears what plays on, through a watch between the game and the device.
        std::unique_ptr<eng::AudioBackend> sound = eng::makeMixerAudio();
        if (options.monkeyEvents > 0) sound = std::make_unique<SoundWatch>(std::move(sound));
        engine.audio().setBackend(std::move(sound));
        auto makeView = [&engine, &headless, &options] {
            if (!headless) {
                int width = options.windowWidth, height = options.windowHeight;
                if (width == 0) windowSizeForDisplay(width, height);
                if (auto window = eng::RenderView::createWindow(kTitle, width, height)) {
                    fitWindowToGame(*window);
                    engine.setRenderView(std::move(window));
                } else {
                    say("no window could be made; running headless");
                    headless = true;
                }
                // The window holds its own reference to the video subsystem.
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
            if (headless) {
                engine.setRenderView(eng::RenderView::createHeadless(
                    kTitle, options.windowWidth ? options.windowWidth : kDesignWidth,
                    options.windowHeight ? options.windowHeight : kDesignHeight));
            }
        };
        const bool launched = options.demo
                                  ? bootDemo(makeView)
                                  : bootGame(makeView, {.grownUpsGate = options.grownUpsGate});
        if (!launched) eng::logWarning("the game did not finish launching");
        status = headless ? runHeadless(options, engine) : runWindow(options, engine);
        // As a phone's activity pauses before it finishes, the game leaves the screen before
        // it ends, and keeps what its next start needs (the grown-ups' gate's lock).
        engine.enterBackground();
    }
    // The game is over, and with its host goes any question the host still shows.
    (void)bridge::setHost(nullptr);
    return status;
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("miravelle");
    std::string error;
    const auto parsed = parseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), error.c_str(),
                     runnerUsage(program).c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(runnerUsage(program).c_str(), stdout);
        return 0;
    }
    RunnerOptions options = *parsed;
    const std::string assetDir = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
    if (options.askToLeave)
        return bridge::DesktopHost::askToLeave(options.questionLanguage, assetDir);
    installStopSignals();

    // A wrong folder would give a blank game and a warning per picture; a pack that lacks a
    // few files plays on without them, and each is reported where the game first asks for it.
    if (!options.demo) {
        const AssetCheck check = checkAssets(assetDir, embeddedManifest());
        if (check.wrongFolder) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), check.missing.c_str());
            return 2;
        }
        if (!check.missing.empty()) say(check.missing + "; playing on without them");
    }

    // The terminal is for the runner's own lines, warnings and errors; the game's diagnostics
    // go to its log file, or stay here when there is none.
    eng::Log::setStderrWarningsOnly(!options.verbose);
    const std::string logFile = openGameLog(options.logFile);
    if (logFile.empty()) eng::Log::setStderrWarningsOnly(false);

    // Never an invisible window: without a display, say so and play the demo headless.
    bool windowVideo = false;
    bool noDisplay = false;
    std::optional<FreshDataFolder> demoData;
    if (!options.headless) {
        const std::string why = openDisplay();
        windowVideo = why.empty();
        if (!windowVideo) {
            noDisplay = true;
            options.headless = true;
            std::string plan = "running headless";
            if (options.script.empty() && options.monkeyEvents == 0 && !options.demo) {
                options.demoReplay = true;
                plan += ", playing the demo replay (desktop/demo.replay, built into the runner)";
            }
            say("no display found (" + why + "): " + plan);
            if (options.dataDir.empty()) {
                demoData.emplace();
                options.dataDir = demoData->path();
            }
        }
    }
    const std::string audio = chooseAudioDriver(options.headless);
    if (!audio.empty() && (noDisplay || !options.headless)) say(audio);

    applyOptions(options, assetDir);
    say("settings and saved pictures: " + eng::writableDir() +
        (demoData ? " (a fresh folder, removed at the end)" : ""));
    say(logFile.empty()
            ? std::string("the game's log: shown here, as no log file could be opened")
            : "the game's log: " + logFile + (options.verbose ? " (and shown here)" : ""));
    std::error_code ignored;
    if (std::filesystem::is_directory(options.shotDir, ignored)) {
        eng::removeLeftoverTemporaries(options.shotDir);
    }

    const int status = run(options, windowVideo);
    stoppedCleanly();
    if (const int signal = stopSignal()) {
        say(std::string("stopped by ") + signalName(signal));
    } else if (noDisplay && std::filesystem::is_directory(options.shotDir, ignored)) {
        say("screenshots are in " + std::filesystem::absolute(options.shotDir).string());
    }
    eng::Log::openFile("");
    SDL_Quit();
    return status;
}
