// The desktop runner as a person starts it: its own process, its console, its exit status.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunnerRun {
    int status = -1;     ///< exit status, or 128 + the signal that killed it
    std::string output;  ///< standard output and standard error together
};

/// What the runner's environment changes: a value, or nullopt to remove the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

// Starts the runner, gathers its console, and calls `watch` with what it printed so far
// (the signal tests stop it from there). A runner that never ends is killed after a minute.
RunnerRun runRunner(const std::vector<std::string>& args, const Environment& environment,
                    const std::function<void(pid_t, const std::string&)>& watch = {}) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        // The runner loads the GL driver, whose allocations live until the process ends.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        for (const auto& [name, value] : environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::vector<char*> argv{const_cast<char*>(MIRAVELLE_RUNNER)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(MIRAVELLE_RUNNER, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    RunnerRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    char buffer[4096];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            run.output += "\n[the runner did not end and was killed]";
            break;
        }
        if (::poll(&ready, 1, 200) <= 0) continue;
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.output.append(buffer, std::size_t(got));
        if (watch) watch(child, run.output);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        std::string pattern = (fs::temp_directory_path() / "miravelle-runner-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
        // The player's own data folder, which no demo may touch.
        m_home = {{"XDG_DATA_HOME", m_dir + "player"}, {"HOME", m_dir + "home"}};
    }
    ~RunnerTest() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& name) const { return m_dir + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    /// The environment of a person's desktop with no display, plus `changes`.
    Environment without(Environment changes) const {
        Environment environment = m_home;
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            environment[name] = std::nullopt;
        }
        for (auto& [name, value] : changes) environment[name] = value;
        return environment;
    }
    std::vector<std::string> shots(const std::string& dir) const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (fs::directory_iterator it(dir, ignored), end; !ignored && it != end; ++it) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_dir;
    Environment m_home;
};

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
        EXPECT_EQ(count(run.output, "lang_id3"), 1) << "the demo picks French";
    }
}

TEST_F(RunnerTest, AWrongAssetFolderIsCaughtAtStartWithOneLineAndStatusTwo) {
    fs::create_directories(path("not assets/fonts"));
    struct Case {
        std::string folder;
        std::string says;
    };
    const Case cases[] = {
        {path("not assets"), "lacks 453 of the 453 files the game names: \"Splash-Screen.png\""},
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

// The headless runner read no SDL events, and SDL had turned the signals into quit events.
TEST_F(RunnerTest, SigtermAndSigintEndAHeadlessRunCleanly) {
    const std::string script = write("long.replay", "wait 100000\n");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        bool sent = false;
        const RunnerRun run =
            runRunner({"--headless", "--script", script, "--data-dir", path("data")}, without({}),
                      [&](pid_t runner, const std::string& output) {
                          if (!sent && output.find("saved pictures") != output.npos) {
                              sent = ::kill(runner, signal) == 0;
                          }
                      });
        ASSERT_TRUE(sent) << run.output;
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        const char* name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_EQ(count(run.output, std::string("miravelle: stopped by ") + name), 1) << run.output;
    }
}

TEST_F(RunnerTest, ReplayProblemsAreNamedByLineAndTheMonkeyEndsWithASummary) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> says;
    };
    const std::string bom = write("bom.replay", "\xEF\xBB\xBFwait 0.5\nshot bom.png\n");
    const std::string endless =
        write("endless.replay", "wait 0.5\nwait 1e300\ndrag 1 2 3 4 5 1e18\n");
    const Case cases[] = {
        {"a byte-order mark", {"--script", bom}, 0, {"saved " + path("shots/bom.png")}},
        {"waits that never end",
         {"--script", endless},
         1,
         {"line 2: wait 1e300 could never finish", "line 3: drag over 1e18 seconds could never"}},
        {"the monkey",
         {"--monkey", "40", "--seed", "3"},
         0,
         {"monkey: 40 events run, ", " s of game time, ", " scene changes, ",
          " events per second, screens visited: Loading_Screen, HelloWorld",
          "monkey: every invariant held after each event"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--data-dir", path("data"), "--shots",
                                         path("shots")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunnerRun run = runRunner(args, without({}));
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string& words : c.says) {
            EXPECT_EQ(count(run.output, words), 1) << words << "\n" << run.output;
        }
    }
}

// A CI-sized monkey: thousands of events per seed across every screen, each invariant
// checked after each event, under the test build's sanitizers.
class MonkeyTest : public RunnerTest, public ::testing::WithParamInterface<int> {};

TEST_P(MonkeyTest, ThousandsOfEventsBreakNoInvariantAndVisitEveryActivity) {
    const std::string seed = std::to_string(GetParam());
    const RunnerRun run = runRunner({"--headless", "--monkey", "3000", "--seed", seed, "--data-dir",
                                     path("data"), "--shots", path("shots")},
                                    without({}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1) << run.output;
    EXPECT_EQ(count(run.output, " of 3000 events, "), 9) << "a progress line every tenth";
    const auto summary = run.output.find("monkey: 3000 events run, ");
    ASSERT_NE(summary, std::string::npos) << run.output;
    const std::string visited =
        run.output.substr(summary, run.output.find('\n', summary) - summary);
    for (const char* screen : {"level_screen", "Makeup_screen_playarea", "photo_view_playarea",
                               "Dressup_playarea", "spa_screen_playarea"}) {
        EXPECT_EQ(count(visited, screen), 1) << screen << " visited: " << visited;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(2, 11, 12, 13));

// `--monkey K --seed S` replays a run up to event K: the events are made as the run goes,
// from the seed and the screens shown, so a shorter run is the start of a longer one.
TEST_F(RunnerTest, AShorterMonkeyWithTheSameSeedPlaysTheStartOfTheLongerOne) {
    const auto logOf = [this](const char* events, const std::string& name) {
        fs::remove_all(path("data"));
        const RunnerRun run = runRunner({"--headless", "--monkey", events, "--seed", "5",
                                         "--data-dir", path("data"), "--log", path(name)},
                                        without({}));
        EXPECT_EQ(run.status, 0) << run.output;
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string longer = logOf("400", "long.log");
    const std::string shorter = logOf("150", "short.log");
    EXPECT_EQ(longer, logOf("400", "again.log"));
    ASSERT_GT(shorter.size(), 1000u);
    EXPECT_LT(shorter.size(), longer.size());
    EXPECT_EQ(longer.substr(0, shorter.size()), shorter);
}

TEST_F(RunnerTest, AFailedInvariantStopsTheMonkeyWithTheSeedAndEventToReplayItFrom) {
    fs::create_directories(path("data"));
    write("data/store.txt", "set_language=4\nnot a setting\n");
    const RunnerRun run = runRunner(
        {"--headless", "--monkey", "50", "--seed", "9", "--data-dir", path("data")}, without({}));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(count(run.output, "monkey: 1 events run, "), 1) << run.output;
    EXPECT_EQ(count(run.output,
                    "monkey: invariant failed after event 1 of seed 9: settings file "
                    "readable: " +
                        path("data/store.txt") + " line 2 is not key=number: \"not a setting\""),
              1)
        << run.output;
    EXPECT_EQ(count(run.output, "monkey: to replay up to it: --monkey 1 --seed 9\n"), 1);
}

}  // namespace
