// The monkey as the runner plays it: random events across the game, invariants after each.
#include <cstdio>

#include "runner_process.h"

namespace {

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
    const std::string visited = lineStarting(run.output, "monkey: 3000 events run, ");
    ASSERT_FALSE(visited.empty()) << run.output;
    for (const char* screen : {"level_screen", "Makeup_screen_playarea", "photo_view_playarea",
                               "Dressup_playarea", "spa_screen_playarea"}) {
        EXPECT_EQ(count(visited, screen), 1) << screen << " visited: " << visited;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(2, 11, 12, 13));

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
// from the seed and the screens shown, so a shorter run is the start of a longer one.
TEST_F(RunnerTest, AShorterMonkeyWithTheSameSeedPlaysTheStartOfTheLongerOne) {
    const auto logOf = [this](const char* events, const std::string& name) {
        fs::remove_all(path("data"));
        const RunnerRun run = runRunner({"--headless", "--monkey", events, "--seed", "5",
                                         "--data-dir", path("data"), "--log", path(name)},
                                        without({}));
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
