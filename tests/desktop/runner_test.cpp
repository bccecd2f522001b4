// The desktop runner as a person starts it: its own process, its console, its exit status.
#include <chrono>
#include <csignal>
#include <optional>
#include <sstream>

#include "runner_process.h"

namespace {

using namespace std::chrono_literals;

// Without a display SDL picks its offscreen driver by itself; the runner used to sit there,
// invisible, until it was killed.
TEST_F(RunnerTest, WithoutADisplayItSaysSoAndPlaysTheDemoHeadlessInAFreshDataFolder) {
    struct Case {
        const char* what;
        Environment environment;
        const char* reason;
    };
    const Case cases[] = {
        {"no display named", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display with no server", {{"DISPLAY", ":4711"}}, "nothing answers at DISPLAY=:4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shotDir = path(std::string("shots ") + c.what);
        const RunnerRun run = runRunner({"--shots", shotDir}, without(c.environment));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(run.output, "miravelle: no display found (" + std::string(c.reason)), 1)
            << run.output;
        EXPECT_EQ(count(run.output, "playing the demo replay"), 1);
        EXPECT_EQ(count(run.output, "sound is off (SDL's dummy audio driver)"), 1);
        // A quiet console: no sound library or display library talks.
        EXPECT_EQ(count(run.output, "ALSA"), 0) << run.output;
        EXPECT_EQ(count(run.output, "XDG_RUNTIME_DIR"), 0) << run.output;
        const std::vector<std::string> expected = {
            "01_splash.png",         "02_main_menu.png",
            "03_language_popup.png", "04_main_menu_in_french.png",
            "05_chooser.png",        "06_chooser_panel_open.png",
            "07_main_menu_again.png"};
        EXPECT_EQ(shots(shotDir), expected);
        EXPECT_EQ(count(run.output, "screenshots are in " + shotDir), 1);
        EXPECT_EQ(count(run.output, "(a fresh folder, removed at the end)"), 1);
        EXPECT_FALSE(fs::exists(path("player"))) << "the player's settings stay untouched";
        EXPECT_EQ(count(readText(path("home/.local/state/Miravelle/miravelle.log")), "lang_id3"), 1)
            << "the demo picks French";
    }
}

TEST_F(RunnerTest, AWrongAssetFolderIsCaughtAtStartWithOneLineAndStatusTwo) {
    fs::create_directories(path("not assets/fonts"));
    struct Case {
        std::string folder;
        std::string says;
    };
    const Case cases[] = {
        {path("not assets"), "lacks " + packFileCount() + " of the " + packFileCount() +
                                 " files the game names: \"Splash-Screen.png\""},
        {path("no such folder"), "the asset folder " + path("no such folder") + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const RunnerRun run = runRunner({"--headless", "--assets", c.folder}, without({}));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(count(run.output, "\n"), 1) << run.output;
        EXPECT_EQ(count(run.output, c.says), 1) << run.output;
    }
}

// A runner installed away from the build, on a machine without its source tree, carries what
// it reads besides the pack beside it: the manifest of the asset check and of
// --load-all-pictures, and the demo replay. It used to skip the check, load no picture and
// find no demo.
TEST_F(RunnerTest, AnInstalledRunnerStillChecksItsAssetsLoadsEveryPictureAndPlaysTheDemo) {
    const std::string installed = path("installed/miravelle");
    fs::create_directories(path("installed"));
    fs::copy_file(MIRAVELLE_RUNNER, installed);
    fs::copy(MIRAVELLE_TEST_ASSETS, path("installed/assets"), fs::copy_options::recursive);
    fs::create_directories(path("not assets/fonts"));
    const std::vector<std::string> loadAll = {"--headless", "--load-all-pictures", "--data-dir",
                                              path("data")};
    const std::string loaded =
        lineHolding(runRunner(loadAll, without({})).output, " pictures loaded");
    ASSERT_NE(loaded, "");
    ASSERT_NE(loaded, "miravelle: 0 pictures loaded");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"a wrong asset folder",
         {"--headless", "--assets", path("not assets")},
         2,
         "lacks " + packFileCount() + " of the " + packFileCount() + " files the game names"},
        {"every picture loaded", loadAll, 0, loaded},
        {"no display", {"--shots", path("shots")}, 0, "playing the demo replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunnerRun run = runProgram(installed, c.args, without({}), {}, true);
        if (count(run.output, kCannotHideSourceTree) > 0) GTEST_SKIP() << run.output;
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(count(run.output, c.says), 1) << run.output;
    }
    EXPECT_EQ(shots(path("shots")).size(), 7u) << "the demo's seven shots";
}

// The headless runner read no SDL events, and SDL had turned the signals into quit events.
// Frames drawn off-screen used to pile up unfinished in the GL driver, which had to draw
// them all before the run could end: two seconds of drawing took two more to stop.
TEST_F(RunnerTest, SigtermAndSigintEndAHeadlessRunThatDrawsEveryFrameAtOnce) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kDrawing = 4s;
    // The shot says the run is in its frames, past its start however long that took.
    const std::string script = write("long.replay", "wait 0.5\nshot playing.png\nwait 80000\n");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(path("shots"));
        std::optional<Clock::time_point> started, sent;
        const RunnerRun run =
            runRunner({"--headless", "--draw-every", "1", "--script", script, "--data-dir",
                       path("data"), "--shots", path("shots")},
                      without({}), [&](pid_t runner, const std::string&) {
                          if (!started && fs::exists(path("shots/playing.png"))) {
                              started = Clock::now();
                          }
                          if (started && !sent && Clock::now() - *started > kDrawing &&
                              ::kill(runner, signal) == 0) {
                              sent = Clock::now();
                          }
                      });
        ASSERT_TRUE(sent) << run.output;
        // Piled-up frames take about as long to finish as they took to draw; the end itself
        // (the sanitizers' leak check included) takes a fifth of a second on an idle machine
        // and a third on two busy cores. Half the drawing time tells the two apart with room
        // for a slow machine: it is about not hanging on, not about speed.
        EXPECT_LT(Clock::now() - *sent, kDrawing / 2);
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        const char* name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_EQ(count(run.output, std::string("miravelle: stopped by ") + name), 1) << run.output;
    }
}

// The same run drawing none of its frames is the floor: what the game itself holds.
TEST_F(RunnerTest, AHeadlessRunThatDrawsEveryFrameHoldsTheMemoryOfOneThatDrawsNone) {
    const std::string script = write("ten seconds.replay", "wait 10\n");
    long peak[2] = {};
    for (const int drawEvery : {0, 1}) {
        const RunnerRun run =
            runRunner({"--headless", "--draw-every", std::to_string(drawEvery), "--script", script,
                       "--data-dir", path("data")},
                      // The sanitizer's quarantine of freed blocks would fill with the driver's
                      // frames alike whether they were finished or not.
                      without({{"ASAN_OPTIONS", "quarantine_size_mb=0"}}));
        ASSERT_EQ(run.status, 0) << run.output;
        peak[drawEvery] = run.peakKilobytes;
    }
    ASSERT_GT(peak[0], 0);
    EXPECT_LE(double(peak[1]) / double(peak[0]), 1.3)
        << "drawing none: " << peak[0] / 1024 << " MiB, drawing every frame: " << peak[1] / 1024
        << " MiB";
}

TEST_F(RunnerTest, ReplayProblemsAreNamedByLineAndTheMonkeyEndsWithASummary) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> says;
        std::vector<std::string> logs = {};
    };
    const std::string bom = write("bom.replay", "\xEF\xBB\xBFwait 0.5\nshot bom.png\n");
    const std::string endless =
        write("endless.replay", "wait 0.5\nwait 1e300\ndrag 1 2 3 4 5 1e18\nwait 1e12\n");
    const Case cases[] = {
        {"a byte-order mark", {"--script", bom}, 0, {}, {"saved " + path("shots/bom.png")}},
        {"waits that never end, or not for days",
         {"--script", endless},
         1,
         {"line 2: wait 1e300 seconds is longer than a day",
          "line 3: drag over 1e18 seconds is longer than a day",
          "line 4: wait 1e12 seconds is longer than a day"}},
        {"the monkey",
         {"--monkey", "40", "--seed", "3"},
         0,
         {"monkey: 40 events run, ", " s of game time, ", " scene changes, ",
          " events per second, screens visited: Loading_Screen, HelloWorld",
          "monkey: every invariant held after each event"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless",  "--data-dir", path("data"),      "--shots",
                                         path("shots"), "--log",      path("replay.log")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunnerRun run = runRunner(args, without({}));
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string& words : c.says) {
            EXPECT_EQ(count(run.output, words), 1) << words << "\n" << run.output;
        }
        const std::string log = readText(path("replay.log"));
        for (const std::string& words : c.logs) {
            EXPECT_EQ(count(log, words), 1) << words << "\n" << log;
        }
    }
}

// One spa visit used to print the game's diagnostics to the terminal 446 times. They go to
// the log the runner names as it starts; the terminal keeps the runner's own lines, warnings
// and errors, unless --verbose asks for the game's lines too.
TEST_F(RunnerTest, ASpaVisitPrintsOnlyTheRunnersLinesAndTheGamesLogGoesToTheFileItNames) {
    const std::string defaultLog = path("home/.local/state/Miravelle/miravelle.log");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string log;
        bool verbose;
    };
    const Case cases[] = {
        {"a log named", {"--log", path("spa.log")}, path("spa.log"), false},
        {"no log named", {}, defaultLog, false},
        {"verbose", {"--verbose", "--log", path("verbose.log")}, path("verbose.log"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--data-dir", path("data"), "--script",
                                         MIRAVELLE_SOURCE_DIR "/tests/spa/spa_visit.replay"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunnerRun run = runRunner(args, without({}));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(run.output, "miravelle: the game's log: " + c.log + "\n"),
                  c.verbose ? 0 : 1)
            << run.output;
        const std::string log = readText(c.log);
        const int rubs = count(log, "\nintersects....");
        EXPECT_GT(rubs, 100) << log;
        EXPECT_GT(count(log, "\nx= "), 10) << log;
        EXPECT_GT(count(log, "\nI/host: showChartboost_FULLAD()"), 0) << "host requests too";
        EXPECT_EQ(count(run.output, "\nintersects...."), c.verbose ? rubs : 0);
        if (c.verbose) continue;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("miravelle: ", 0), 0u) << line;
        }
    }
    // The run before stays beside the default log.
    const std::string visit = readText(defaultLog);
    ASSERT_EQ(runRunner({"--headless", "--data-dir", path("data")}, without({})).status, 0);
    EXPECT_EQ(readText(defaultLog + ".old"), visit);
}

}  // namespace
