#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/save_loop.h"

/// What the runner was asked to do, from its command line.
struct RunnerOptions {
    bool headless = false;
    std::string script;
    /// Plays the demo replay built into the runner (no display was found).
    bool demoReplay = false;
    std::optional<std::uint64_t> seed;
    std::string language;
    std::string dataDir;
    std::string assetDir;
    std::string logFile;
    /// Shows the game's log on the terminal too, not only warnings and errors.
    bool verbose = false;
    std::string shotDir = "shots";
    /// The window's size in pixels (--window WxH); 0 × 0: in a window the largest of the
    /// game's shape that fits the display, headless 768 × 1024.
    int windowWidth = 0;
    int windowHeight = 0;
    int monkeyEvents = 0;
    /// The monkey plays like a child: rubs, held fingers, double presses and the rest.
    bool child = false;
    /// How many fingers may be down at once: the child monkey's, and a touch screen's in the
    /// window.
    int fingers = 1;
    /// Headless: draw one frame in this many (0: only the frames a shot saves); unset, 10,
    /// or 0 for the monkey, which looks at what the game does, not at what it shows.
    std::optional<int> drawOneFrameIn;
    /// The kill tests' hidden --save-loop: saves in a loop instead of playing.
    std::optional<SaveLoop> saveLoop;
    /// The desktop host's hidden --ask-to-leave: this process is the exit question, in the
    /// game's language --question-language N (1 to 11).
    bool askToLeave = false;
    int questionLanguage = 3;
    /// Loads every picture of the pack before playing (memory figures of long runs).
    bool loadAllPictures = false;
    /// The grown-ups' gate before rate, share, more games and the photo's share buttons.
    bool grownUpsGate = false;
    bool demo = false;
    bool help = false;
};

/// Reads the command line; nullopt with `error` filled when it cannot be understood.
std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);

/// The usage text listing every option.
std::string runnerUsage(const std::string& program);
