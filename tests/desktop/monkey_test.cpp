// The monkey as the runner plays it: random events across the game, invariants after each.
#include <cstdio>

#include "runner_process.h"

namespace {

// A CI-sized monkey: thousands of events per seed across every screen, each invariant
// checked after each event, under the test build's sanitizers; as it always played, and like a
// child with one finger, as a mouse plays, and with the five a phone delivers.
struct MonkeyRun {
    int seed;
    int fingers;  ///< 0: the plain monkey; else a child with this many fingers
};

std::vector<std::string> monkeyOptions(const MonkeyRun& run) {
    if (run.fingers == 0) return {};
    return {"--child", "--fingers", std::to_string(run.fingers)};
}

std::string monkeyRunName(const ::testing::TestParamInfo<MonkeyRun>& info) {
    return "seed_" + std::to_string(info.param.seed) +
           (info.param.fingers ? "_child_with_" + std::to_string(info.param.fingers) + "_fingers"
                               : "");
}

class MonkeyTest : public RunnerTest, public ::testing::WithParamInterface<MonkeyRun> {};

TEST_P(MonkeyTest, ThousandsOfEventsBreakNoInvariantAndVisitEveryActivity) {
    std::vector<std::string> args = {
        "--headless", "--monkey",   "3000",    "--seed",     std::to_string(GetParam().seed),
        "--data-dir", path("data"), "--shots", path("shots")};
    for (const std::string& option : monkeyOptions(GetParam())) args.push_back(option);
    const RunnerRun run = runRunner(args, without({}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1) << run.output;
    EXPECT_EQ(count(run.output, " of 3000 events, "), 9) << "a progress line every tenth";
    const std::string visited = lineStarting(run.output, "monkey: 3000 events run, ");
    ASSERT_FALSE(visited.empty()) << run.output;
    for (const char* screen : {"level_screen", "Makeup_screen_playarea", "photo_view_playarea",
                               "Dressup_playarea", "spa_screen_playarea"}) {
        EXPECT_EQ(count(visited, screen), 1) << screen << " visited: " << visited;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(MonkeyRun{2, 0}, MonkeyRun{11, 0}, MonkeyRun{12, 0},
                                           MonkeyRun{13, 0}, MonkeyRun{3, 1}, MonkeyRun{4, 5},
                                           MonkeyRun{6, 5}),
                         monkeyRunName);

// The child plays the spa through: let into the spa at its first cream, she takes up each
// step's tool where it is drawn and rubs it over the face, with her pauses and lifts, to the
// end of the treatment, on every seed. Every tool answers her first touch once input is on,
// and after the end none is left in her hand (the runner's invariants say so as they go).
class ChildSpaTest : public RunnerTest, public ::testing::WithParamInterface<MonkeyRun> {};

TEST_P(ChildSpaTest, TheChildMonkeyPlaysTheSpaToItsEnd) {
    const std::string toSpa = write(
        "to_spa.replay", "wait 2.2\nstep press play\nwait 0.2\nstep open the spa tile\nwait 1.1\n");
    std::vector<std::string> args = {"--headless",
                                     "--script",
                                     toSpa,
                                     "--monkey",
                                     "250",
                                     "--seed",
                                     std::to_string(GetParam().seed),
                                     "--data-dir",
                                     path("data"),
                                     "--log",
                                     path("game.log")};
    for (const std::string& option : monkeyOptions(GetParam())) args.push_back(option);
    const RunnerRun run = runRunner(args, without({}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1) << run.output;
    const std::string spa = lineStarting(run.output, "monkey: the spa visited ");
    int visits = -1, ends = -1, inLocks = -1, dead = -1;
    ASSERT_EQ(std::sscanf(spa.c_str(),
                          "monkey: the spa visited %d times, played to its end %d times; %d "
                          "touches on the current tool in its locks, %d dead touches",
                          &visits, &ends, &inLocks, &dead),
              4)
        << run.output;
    EXPECT_GE(ends, 1) << spa;
    EXPECT_GE(ends, visits - 1) << "every visit but one the run ends in is played through";
    EXPECT_EQ(dead, 0) << spa;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChildSpaTest,
                         ::testing::Values(MonkeyRun{1, 1}, MonkeyRun{2, 1}, MonkeyRun{3, 5}),
                         monkeyRunName);

// With the host's grown-ups' gate on the monkey meets the gate on its way through the settings
// rows and the photo popup, and never gets past it: the summary counts both.
TEST_F(RunnerTest, TheMonkeyReachesTheGrownUpsGateAndDoesNotPassIt) {
    const RunnerRun run =
        runRunner({"--headless", "--monkey", "3000", "--seed", "2", "--grown-ups-gate",
                   "--data-dir", path("data"), "--shots", path("shots")},
                  without({}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1) << run.output;
    const std::string gate = lineStarting(run.output, "monkey: grown-ups' gate opened ");
    int openings = -1, passes = -1, refused = -1;
    ASSERT_EQ(std::sscanf(gate.c_str(),
                          "monkey: grown-ups' gate opened %d times, passed %d times, %d taps "
                          "refused while locked",
                          &openings, &passes, &refused),
              3)
        << run.output;
    EXPECT_GE(openings, 10);
    EXPECT_EQ(passes, 0);
    EXPECT_GT(refused, 0) << "random taps lock the gate";
}

// `--monkey K --seed S` replays a run up to event K: the events are made as the run goes,
// from the seed, the fingers and the screens shown, so a shorter run is the start of a longer
// one.
class MonkeyReplayTest : public RunnerTest, public ::testing::WithParamInterface<MonkeyRun> {};

TEST_P(MonkeyReplayTest, AShorterMonkeyWithTheSameSeedPlaysTheStartOfTheLongerOne) {
    const auto logOf = [this](const char* events, const std::string& name) {
        fs::remove_all(path("data"));
        std::vector<std::string> args = {
            "--headless", "--monkey",   events,  "--seed",  std::to_string(GetParam().seed),
            "--data-dir", path("data"), "--log", path(name)};
        for (const std::string& option : monkeyOptions(GetParam())) args.push_back(option);
        const RunnerRun run = runRunner(args, without({}));
        EXPECT_EQ(run.status, 0) << run.output;
        return readText(path(name));
    };
    const std::string longer = logOf("400", "long.log");
    const std::string shorter = logOf("150", "short.log");
    EXPECT_EQ(longer, logOf("400", "again.log"));
    ASSERT_GT(shorter.size(), 1000u);
    EXPECT_LT(shorter.size(), longer.size());
    EXPECT_EQ(longer.substr(0, shorter.size()), shorter);
}

INSTANTIATE_TEST_SUITE_P(Plays, MonkeyReplayTest,
                         ::testing::Values(MonkeyRun{5, 0}, MonkeyRun{5, 5}), monkeyRunName);

// The settings check reads the file as the game does: lines the store skips, and keys and
// values it keeps for a later version, are no fault; a language the popup never writes is.
TEST_F(RunnerTest, TheMonkeysSettingsCheckReadsTheFileAsTheGameDoes) {
    struct Case {
        const char* settings;
        const char* says;  ///< null: every invariant holds
    };
    const Case cases[] = {
        {"set_language=4\nnot a setting\n=7\nnew_key=blue\r\n\n", nullptr},
        {"future_key=1\n", nullptr},
        {"set_language=12\n", "holds set_language=12, not a language from 1 to 11"},
        {"set_language=4\nset_language=four\n",
         "holds set_language=four, not a language from 1 to 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove_all(path("data"));
        fs::create_directories(path("data"));
        write("data/store.txt", c.settings);
        const RunnerRun run =
            runRunner({"--headless", "--monkey", "30", "--seed", "9", "--data-dir", path("data")},
                      without({}));
        if (!c.says) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(count(run.output, "monkey: every invariant held after each event"), 1)
                << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(count(run.output,
                        "monkey: invariant failed after event 1 of seed 9: settings "
                        "file readable: " +
                            path("data/store.txt") + " " + c.says),
                  1)
            << run.output;
    }
}

TEST_F(RunnerTest, AFailedInvariantStopsTheMonkeyWithTheSeedAndEventToReplayItFrom) {
    fs::create_directories(path("data"));
    write("data/store.txt", "set_language=4\nset_language=0\n");
    const RunnerRun run = runRunner(
        {"--headless", "--monkey", "50", "--seed", "9", "--data-dir", path("data")}, without({}));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(count(run.output, "monkey: 1 events run, "), 1) << run.output;
    EXPECT_EQ(
        count(run.output,
              "monkey: invariant failed after event 1 of seed 9: settings file "
              "readable: " +
                  path("data/store.txt") + " holds set_language=0, not a language from 1 to 11"),
        1)
        << run.output;
    EXPECT_EQ(count(run.output, "monkey: to replay up to it: --monkey 1 --seed 9\n"), 1);
}

}  // namespace
