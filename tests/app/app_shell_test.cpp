/*
 * Boots the game through the GameTest fixture and checks its start-up, its timing and the state
 * shared by its screens. A test moves time with advance() or frame(), then looks at the current
 * screen, the recorded audio calls, the log or the calls made to the host. Time passes only when a
 * test asks for it, so the two-second splash is pinned by looking just before and just after its
 * end. Everything depends on boot() coming first.
 */
#include <gtest/gtest.h>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "app/screen_registry.h"
#include "engine/render/render_view.h"
#include "screens/front/main_menu.h"
#include "screens/front/splash.h"
#include "support/game_fixture.h"

namespace {

using Call = eng::RecordingAudio::Call;

// Keeps music starts and volume changes in call order and drops other audio calls. Volumes become
// text with two decimals, so a float such as 0.1f compares cleanly as "0.10".
std::vector<std::string> musicAndVolumeCalls(const eng::RecordingAudio& audio) {
    std::vector<std::string> out;
    for (const auto& call : audio.calls()) {
        if (call.what == "playMusic")
            out.push_back("playMusic " + call.file + (call.loop ? " loop" : ""));
        if (call.what == "setMusicVolume" || call.what == "setEffectsVolume") {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%s %.2f", call.what.c_str(), call.value);
            out.push_back(buffer);
        }
    }
    return out;
}

class AppShellTest : public GameTest {};

TEST_F(AppShellTest, LaunchStartsMusicAndRunsTheSplashThenTheMainMenuAfterTwoSeconds) {
    boot();
    ASSERT_NE(screen<Loading_Screen>(), nullptr);
    EXPECT_TRUE(isiphone5);
    // The division is done in float and then widened; a double 1.0 / 60 would differ by more than
    // this comparison allows.
    EXPECT_DOUBLE_EQ(engine().frameInterval(), 1.0f / 60);
    EXPECT_EQ(engine().winSize(), (eng::Size{768, 1024}));
    EXPECT_FALSE(engine().displayStats());
    const auto launch = musicAndVolumeCalls(audio());
    // Stops the test before the indexing below could read past the end; later calls are allowed.
    ASSERT_GE(launch.size(), 3u);
    EXPECT_EQ(launch[0], "playMusic indian.mp3 loop");
    EXPECT_EQ(launch[1], "setMusicVolume 0.10");
    EXPECT_EQ(launch[2], "setEffectsVolume 1.00");
    EXPECT_EQ(imagesShowing(scene(), "Splash-Screen.png").size(), 1u);

    advance(1.9);
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    advance(0.2);
    EXPECT_NE(screen<HelloWorld>(), nullptr);
    const auto all = musicAndVolumeCalls(audio());
    // One start comes at launch, the second by the time the menu shows.
    EXPECT_EQ(std::count(all.begin(), all.end(), "playMusic indian.mp3 loop"), 2);
}

TEST_F(AppShellTest, TouchesAndTheBackKeyOnTheSplashDoNotShortenIt) {
    boot();
    advance(0.5);
    tap(300, 400);
    EXPECT_TRUE(logged("x= 300.000000  y = 400.000000"));
    back();
    EXPECT_TRUE(logged("You pressed back button"));
    // Comparing the whole list also proves that the tap sent nothing to the host.
    EXPECT_EQ(host().methods(), std::vector<std::string>{"extiDialog"});
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    advance(1.3);
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    advance(0.3);
    EXPECT_NE(screen<HelloWorld>(), nullptr);
}

TEST_F(AppShellTest, TheGameMakesItsOwnViewOnlyWhenTheHostHasNone) {
    boot();
    ASSERT_NE(engine().renderView(), nullptr);
    EXPECT_EQ(engine().renderView()->name(), "Miravelle");

    Boot bare;
    bare.hostCreatesView = false;
    boot(bare);
    ASSERT_NE(engine().renderView(), nullptr);
    EXPECT_EQ(engine().renderView()->name(), "vorlain");
}

TEST_F(AppShellTest, BackgroundStopsTheLoopAndForegroundResumesWhereItWas) {
    boot();
    advance(1.0);
    background();
    advance(5.0);
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    foreground();
    // The splash has now run 1.0 + 0.9 = 1.9 s; the 5 s in the background do not count. The next
    // 0.2 s take it past two.
    advance(0.9);
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    advance(0.2);
    EXPECT_NE(screen<HelloWorld>(), nullptr);
}

TEST_F(AppShellTest, GlobalsStartAtTheirInitialValues) {
    boot();
    EXPECT_TRUE(is_music_on);
    for (int value : {pass_dress_count, pass_hair_count, pass_earing_count, pass_neckles_count,
                      pass_braclate_count, pass_shoes_count}) {
        EXPECT_EQ(value, 10);
    }
    EXPECT_EQ(FullScreen_ad, 0);
    EXPECT_EQ(LanguageID, 0);
    EXPECT_EQ(set_language, nullptr);
    EXPECT_EQ(Setting_Playarea1, nullptr);
}

TEST_F(AppShellTest, FullScreenAdComesOnThe36thChoiceAndEvery35thAfter) {
    boot();
    std::vector<int> requestsAt;
    // Runs to 72, one choice past the second request at 36 + 35 = 71, so a request repeated
    // straight away would be caught.
    for (int choice = 1; choice <= 36 + 35 + 1; ++choice) {
        const int before = hostCount("showChartboost_FULLAD");
        countFullScreenAdChoice();
        if (hostCount("showChartboost_FULLAD") > before) requestsAt.push_back(choice);
    }
    EXPECT_EQ(requestsAt, (std::vector<int>{36, 71}));
    // Choice 72 is the second of a new round, as the choice that asks for an ad already counts as
    // its first.
    EXPECT_EQ(FullScreen_ad, 2);
}

// A screen that locks input and leaves before the lock ends.
class LockingScreen : public Screen, public ScreenFactory<LockingScreen> {
public:
    LockingScreen() : Screen(ScreenId::Photo) {}
    void lockAndLeave() {
        lockInput(0.8f);
        goTo(ScreenId::Chooser);
    }

protected:
    void build() override {}
};

TEST_F(AppShellTest, ALockWhoseTimerDiesWithItsScreenDoesNotLeaveInputOff) {
    boot();
    // Gets past the splash first, so its own change to the menu cannot replace the screen under
    // test.
    advance(2.1);
    engine().replaceScene(LockingScreen::createScene());
    frame();
    auto* locking = screen<LockingScreen>();
    ASSERT_NE(locking, nullptr);
    locking->lockAndLeave();
    EXPECT_FALSE(engine().dispatcher().isEnabled());
    // One frame is far shorter than the 0.8 s lock, so input comes back because the screen left,
    // not because the timer ran out.
    frame();
    EXPECT_EQ(screen<LockingScreen>(), nullptr);
    EXPECT_TRUE(engine().dispatcher().isEnabled());
}

TEST_F(AppShellTest, AReplayScriptDrivesTheGame) {
    boot();
    // The waits add up to 2.5 s, enough to outlast the splash.
    replay("# splash, then the menu\nwait 0.5\ntap 100 100\nback\nwait 2.0\nshot menu.png\n");
    EXPECT_TRUE(logged("x= 100.000000  y = 100.000000"));
    EXPECT_EQ(hostCount("extiDialog"), 1);
    EXPECT_NE(screen<HelloWorld>(), nullptr);
}

}  // namespace
