// The grown-ups' gate, played with real touches: what reaches the host, what does not, and
// what the gate keeps from the screen under it.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "gate_fixture.h"
#include "screens/chooser/chooser.h"

namespace {

/// What a press sent: the host's methods and the log lines, touch lines left out.
struct Sent {
    std::vector<std::string> host;
    std::vector<std::string> lines;
};

class GatedRequestTest : public GateTest {
protected:
    /// What the button sends with the gate off, as the game always did.
    Sent sentWithoutTheGate(const GatedButton& b) {
        bootPast({});
        reach(b);
        host().clear();
        const std::size_t before = logLines().size();
        press(b);
        advance(0.5);
        EXPECT_EQ(gate(), nullptr) << "no gate without the host's option";
        return {host().methods(), linesSince(before)};
    }

    /// Presses the button and expects the gate to open over the screen, nothing sent.
    GrownUpsGate* openGate(const GatedButton& b) {
        host().clear();
        audio().clear();
        press(b);
        GrownUpsGate* g = gate();
        EXPECT_NE(g, nullptr) << "the press opens the gate";
        EXPECT_TRUE(host().methods().empty()) << "nothing is sent before the answer";
        EXPECT_EQ(effectCount("grown_ups_gate.mp3"), 1);
        return g;
    }
};

TEST_F(GatedRequestTest, TheRightAnswerSendsTheRequestOnceAsTheTapWouldHaveAndNothingElseDoes) {
    for (const GatedButton& b : kGatedButtons) {
        SCOPED_TRACE(b.name);
        const Sent plain = sentWithoutTheGate(b);
        ASSERT_EQ(plain.host, std::vector<std::string>{b.method});

        bootWithGate();
        reach(b);
        eng::Node* const screenUnder = runningScreen();

        // Ways out that send nothing. Two wrong answers only: the third would lock the gate.
        struct Way {
            const char* name;
            std::function<void()> take;
            const char* logLine;
        };
        const Way ways[] = {
            {"a wrong first digit", [&] { tapKey(wrongDigit()); },
             "grown-ups' gate closes: wrong answer"},
            {"a wrong digit after two right ones",
             [&] {
                 tapKey(gate()->answer()[0]);
                 tapKey(gate()->answer()[1]);
                 tapKey(wrongDigit());
             },
             "grown-ups' gate closes: wrong answer"},
            {"the close button", [&] { tapDrawn(gate()->closeButton()); },
             "grown-ups' gate closes: close button"},
            {"the back key", [&] { back(); }, "grown-ups' gate closes: back key"},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            if (!openGate(b)) return;
            clearLog();
            way.take();
            advance(0.5);
            EXPECT_EQ(gate(), nullptr) << "the gate has closed";
            EXPECT_TRUE(host().methods().empty());
            EXPECT_EQ(logCount(way.logLine), 1);
            // The back key closed the gate and did nothing else: the screen stays.
            EXPECT_EQ(runningScreen(), screenUnder);
            EXPECT_EQ(engine().pendingScene(), nullptr);
            settle();
        }

        ASSERT_NE(openGate(b), nullptr);
        const std::size_t before = logLines().size();
        giveTheAnswer();
        advance(0.5);
        EXPECT_EQ(gate(), nullptr);
        EXPECT_EQ(host().methods(), plain.host) << "sent once, as without the gate";
        const std::vector<std::string> lines = linesSince(before);
        const auto passedLine = std::find_if(
            lines.begin(), lines.end(),
            [](const std::string& line) { return line.rfind("grown-ups' gate passed: ", 0) == 0; });
        ASSERT_NE(passedLine, lines.end());
        EXPECT_EQ(std::vector<std::string>(passedLine + 1, lines.end()), plain.lines)
            << "the request's own log lines follow the answer, as they follow the tap";
        EXPECT_EQ(runningScreen(), screenUnder);
    }
}

TEST_F(GatedRequestTest, ThreeWrongAnswersInARowLockTheGateFor30SecondsOnEveryScreen) {
    bootWithGate();
    const GatedButton& share = kGatedButtons[3];    // the chooser's share
    const GatedButton& twitter = kGatedButtons[6];  // the photo popup's Twitter
    reach(share);

    // A right answer breaks the row; closing and the back key are no answers at all.
    const std::function<void()> steps[] = {
        [&] { tapKey(wrongDigit()); },
        [&] { tapKey(wrongDigit()); },
        [&] { giveTheAnswer(); },
        [&] { tapKey(wrongDigit()); },
        [&] { tapDrawn(gate()->closeButton()); },
        [&] { tapKey(wrongDigit()); },
        [&] { back(); },
    };
    for (const auto& step : steps) {
        ASSERT_NE(openGate(share), nullptr);
        step();
        settle();
    }
    EXPECT_EQ(GrownUpsGate::lockedSeconds(), 0.0) << "two wrong answers in a row so far";

    ASSERT_NE(openGate(share), nullptr);
    tapKey(wrongDigit());
    EXPECT_EQ(logCount("grown-ups' gate locks for 30 s after 3 wrong answers in a row"), 1);
    settle();

    // Locked: a press shows the padlock ringed by a bead for each second left, and sends
    // nothing, here and on another screen; the lock takes nothing from the game's own input.
    struct Locked {
        const GatedButton* button;
        double secondsLater;
    };
    for (const Locked& locked : {Locked{&share, 0.0}, Locked{&twitter, 20.0}}) {
        SCOPED_TRACE(locked.button->name);
        if (locked.button != &share) {
            advance(locked.secondsLater);
            reach(*locked.button);
        }
        host().clear();
        clearLog();
        press(*locked.button);
        advance(0.2);
        ASSERT_NE(gate(), nullptr) << "the locked gate shows";
        EXPECT_TRUE(gate()->isLocked());
        EXPECT_EQ(imagesShowing(gate(), GrownUpsGate::kPadlockPicture).size(), 1u);
        EXPECT_TRUE(imagesShowing(gate(), GrownUpsGate::keyPicture(1)).empty()) << "no pad";
        EXPECT_EQ(gate()->beadsShown(), int(std::ceil(GrownUpsGate::lockedSeconds())));
        EXPECT_GT(gate()->beadsShown(), 0);
        EXPECT_TRUE(host().methods().empty());
        EXPECT_EQ(GrownUpsGate::tally().refusedWhileLocked, locked.button == &share ? 1 : 2);
        EXPECT_TRUE(engine().dispatcher().isEnabled());
        EXPECT_EQ(std::count_if(logLines().begin(), logLines().end(),
                                [](const std::string& line) {
                                    return line.rfind("grown-ups' gate is locked for another ",
                                                      0) == 0;
                                }),
                  1);
        if (locked.button == &share) {
            tapDrawn(gate()->closeButton());
            advance(0.2);
            EXPECT_EQ(gate(), nullptr) << "its close button closes it";
            settle();
        }
    }

    // The beads go one a second; 30 s after the third wrong answer the locked gate closes by
    // itself, and the next press opens the gate again.
    ASSERT_NE(gate(), nullptr);
    const int beads = gate()->beadsShown();
    advance(2.0);
    EXPECT_EQ(gate()->beadsShown(), beads - 2);
    advance(GrownUpsGate::lockedSeconds() + 0.1);
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(logCount("grown-ups' gate closes: the lock is over"), 1);
    host().clear();
    ASSERT_NE(openGate(twitter), nullptr);
    giveTheAnswer();
    EXPECT_EQ(host().methods(), std::vector<std::string>{"shareTwitter"});
}

// After three wrong answers, the next start used to open the gate at once. The play time left
// on the lock is kept with the settings, under a key of its own beside the others.
TEST_F(GatedRequestTest, TheLockOutlastsARestart) {
    const GatedButton& rate = kGatedButtons[0];
    const auto lockTheGate = [&] {
        for (int i = 0; i < GrownUpsGate::kWrongAnswersToLock; ++i) {
            ASSERT_NE(openGate(rate), nullptr);
            tapKey(wrongDigit());
            settle();
        }
        ASSERT_NEAR(GrownUpsGate::lockedSeconds(), 28.9, 0.05) << "a settle after the lock";
    };
    const auto storeText = [&] {
        std::ifstream store(dataDir() + "store.txt");
        return std::string{std::istreambuf_iterator<char>(store), {}};
    };
    struct Case {
        const char* what;
        std::function<void()> before;  ///< what happens before the game ends
        int kept;                      ///< the seconds of lock the settings file keeps
    };
    const Case cases[] = {
        {"killed at once", [] {}, 30},
        {"sent away 20 s into the lock, then killed",
         [&] {
             advance(20.0);
             background();
         },
         9},
        {"ended 31 s into the lock",
         [&] {
             advance(31.0);
             background();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bootWithGate("set_language=4\nlater_version=yes\n");
        reach(rate);
        lockTheGate();
        c.before();
        const std::string others = "later_version=yes\nset_language=4\n";
        EXPECT_EQ(storeText(),
                  "grown_ups_gate_lock_seconds=" + std::to_string(c.kept) + "\n" + others)
            << "kept beside the other lines, as they were";

        bootWithGate();  // the same data folder, a new game, past its splash
        EXPECT_NEAR(GrownUpsGate::lockedSeconds(), std::max(0.0, c.kept - 2.1), 0.05);
        reach(rate);
        host().clear();
        press(rate);
        advance(0.2);
        ASSERT_NE(gate(), nullptr);
        EXPECT_EQ(gate()->isLocked(), c.kept > 0);
        EXPECT_TRUE(host().methods().empty());
        if (c.kept > 0) {
            EXPECT_EQ(gate()->beadsShown(), int(std::ceil(GrownUpsGate::lockedSeconds())));
            advance(GrownUpsGate::lockedSeconds() + 0.1);
            EXPECT_EQ(gate(), nullptr) << "the lock ran its time out in this game";
            settle();
            ASSERT_NE(openGate(rate), nullptr);
        }
        giveTheAnswer();
        EXPECT_EQ(host().methods(), std::vector<std::string>{"rateUs"});
        EXPECT_EQ(storeText(), "grown_ups_gate_lock_seconds=0\n" + others) << "the lock is over";
    }
}

// The settings file may have been edited by hand: a lock is never longer than its 30 s.
TEST_F(GatedRequestTest, AStoredLockIsHeldToThirtySeconds) {
    struct Case {
        const char* stored;
        double locked;
        const char* says;
    };
    const Case cases[] = {
        {"86400", 30.0,
         "grown-ups' gate: grown_ups_gate_lock_seconds=86400 is not a lock of 0 to "
         "30 s; taking 30 s"},
        {"-5", 0.0,
         "grown-ups' gate: grown_ups_gate_lock_seconds=-5 is not a lock of 0 to 30 s; "
         "taking 0 s"},
        {"soon", 0.0,
         "key-value store: grown_ups_gate_lock_seconds does not hold a whole number; using 0"},
        {"12", 12.0, "grown-ups' gate stays locked for another 12 s, as the last game left it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        bootWithGate(std::string("grown_ups_gate_lock_seconds=") + c.stored + "\n");
        EXPECT_EQ(logCount(c.says), 1);
        EXPECT_NEAR(GrownUpsGate::lockedSeconds(), std::max(0.0, c.locked - 2.1), 0.05);
    }
}

TEST_F(GateTest, WhileTheGateIsUpNothingUnderItTakesATouch) {
    bootWithGate();
    const GatedButton& share = kGatedButtons[3];
    reach(share);
    auto* chooser = screen<level_screen>();
    ASSERT_NE(chooser, nullptr);
    // Where the chooser's controls and the panel's row are drawn, before the gate covers them.
    std::vector<eng::Vec2> under;
    for (int tile = 1; tile <= 4; ++tile) under.push_back(drawnCentre(chooser->tile(tile)));
    under.push_back(drawnCentre(chooser->videoButton()));
    under.push_back(drawnCentre(chooser->homeButton()));
    for (int tag = 1; tag <= SettingsPanel::kButtons; ++tag) {
        under.push_back(drawnCentre(panel()->button(tag)));
    }
    const eng::Vec2 panelRow = panel()->menu(2)->position();

    press(share);
    settle();
    ASSERT_NE(gate(), nullptr);
    // Points where the gate's own keys or close button lie answer to those.
    std::vector<eng::ImageButton*> gateButtons{gate()->closeButton()};
    for (int digit = 1; digit <= GrownUpsGate::kKeys; ++digit) {
        gateButtons.push_back(gate()->key(digit));
    }
    std::erase_if(under, [&](eng::Vec2 point) {
        return std::any_of(gateButtons.begin(), gateButtons.end(), [&](eng::ImageButton* b) {
            const eng::Size size = b->contentSize();
            const eng::Vec2 low = b->convertToWorldSpace({0, 0});
            const eng::Vec2 high = b->convertToWorldSpace({size.width, size.height});
            return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y;
        });
    });
    EXPECT_GE(under.size(), 8u);
    host().clear();
    audio().clear();
    clearLog();
    for (const eng::Vec2 point : under) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        tap(point);
        drag(point, {384, 512});
    }
    advance(1.5);
    EXPECT_EQ(runningScreen(), chooser);
    EXPECT_EQ(engine().pendingScene(), nullptr);
    EXPECT_TRUE(host().methods().empty());
    // Neither the chooser's own listener nor a button under the gate heard anything.
    EXPECT_TRUE(linesSince(0).empty()) << linesSince(0).front();
    EXPECT_EQ(audio().effectFiles(), std::vector<std::string>{});
    EXPECT_EQ(panel()->menu(2)->position(), panelRow) << "the row stays out";
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(gate()->answered(), 0);
}

// A finger held on share while another tapped rate opened a second gate on the first when it
// lifted. The fingers resting on the screen when the gate opens are the gate's: what they
// rest on lets go and nothing answers when they lift.
TEST_F(GateTest, AFingerHeldFromBeforeTheGateOpensReachesNothingUnderIt) {
    const GatedButton& rate = kGatedButtons[0];
    bootWithGate();
    reach(rate);
    eng::ImageButton* share = panel()->button(4);
    const eng::Vec2 rests = drawnPoint(share);
    down(rests.x, rests.y, 1);
    frame();
    ASSERT_TRUE(share->isSelected());
    host().clear();
    audio().clear();
    press(rate);
    ASSERT_NE(gate(), nullptr);
    EXPECT_FALSE(share->isSelected()) << "it let go as the gate opened";
    // Lifted once the panel takes presses again (each press switches it off for a second).
    move(rests.x + 3, rests.y, 1);
    settle();
    up(rests.x + 3, rests.y, 1);
    advance(0.5);
    int gates = 0;
    for (const auto& child : runningScreen()->children()) {
        gates += dynamic_cast<GrownUpsGate*>(child.get()) != nullptr;
    }
    EXPECT_EQ(gates, 1) << "no second gate";
    EXPECT_EQ(effectCount("grown_ups_gate.mp3"), 1);
    EXPECT_EQ(gate()->request(), OutsideRequest::RateUs);
    EXPECT_TRUE(host().methods().empty());
    EXPECT_EQ(engine().dispatcher().touchesTracked(), 0u);
    giveTheAnswer();
    advance(0.5);
    EXPECT_EQ(host().methods(), std::vector<std::string>{"rateUs"})
        << "the gate answers for the tap that opened it, once";
}

TEST_F(GateTest, TheGateIsDrawnAtTheWindowsScaleOverEverySqueezedScreen) {
    for (const GatedButton& b : kGatedButtons) {
        SCOPED_TRACE(b.name);
        bootWithGate();
        reach(b);
        press(b);
        ASSERT_NE(gate(), nullptr);
        const auto panels = imagesShowing(gate(), "Gate_popup.png");
        ASSERT_EQ(panels.size(), 1u);
        const eng::Vec2 low = panels[0]->convertToWorldSpace({0, 0});
        const eng::Size size = panels[0]->contentSize();
        const eng::Vec2 high = panels[0]->convertToWorldSpace({size.width, size.height});
        EXPECT_NEAR(low.x, 384 - size.width / 2, 0.01f);
        EXPECT_NEAR(high.x, 384 + size.width / 2, 0.01f);
        EXPECT_NEAR(low.y, 512 - size.height / 2, 0.01f);
        EXPECT_NEAR(high.y, 512 + size.height / 2, 0.01f);
        EXPECT_EQ(imagesShowing(gate(), "black_bg.png").size(), 1u) << "over the dimmed screen";
        EXPECT_EQ(gate()->closeButton()->normalImageName(), "PopUp_Close.png");
    }
}

// The screens that open the gate decode and upload its pictures as they are built, in the
// language of the moment, so the frame that opens it reads no file.
TEST_F(GateTest, OpeningTheGateDecodesNoPicture) {
    for (const GatedButton& b : kGatedButtons) {
        SCOPED_TRACE(b.name);
        bootWithGate("set_language=10\n");
        reach(b);
        // What the screens ask for ahead is decoded off the game thread meanwhile; let it
        // finish, so that the count is only what opening the gate reads.
        engine().finishWorkAhead();
        const std::uint64_t decodes = eng::Texture::fileDecodes();
        press(b);
        ASSERT_NE(gate(), nullptr);
        EXPECT_EQ(eng::Texture::fileDecodes(), decodes);
        std::vector<const eng::ImageNode*> pictures;
        for (int i = 0; i < GrownUpsGate::kDigits; ++i) pictures.push_back(gate()->word(i));
        for (int digit = 1; digit <= GrownUpsGate::kKeys; ++digit) {
            pictures.push_back(gate()->key(digit)->normalImage());
        }
        for (const eng::ImageNode* picture : pictures) {
            ASSERT_NE(picture->texture(), nullptr);
            EXPECT_TRUE(picture->texture()->hasGpuCopy()) << picture->textureName();
        }
    }
}

TEST_F(GateTest, TheAnswerComesFromTheGamesRandomSourceSoAReplayAsksTheSame) {
    std::set<std::vector<int>> answers;
    for (std::uint64_t seed : {1u, 1u, 2u, 3u, 4u}) {
        Boot settings;
        settings.seed = seed;
        bootWithGate(settings);
        reach(kGatedButtons[0]);
        press(kGatedButtons[0]);
        ASSERT_NE(gate(), nullptr);
        const auto& answer = gate()->answer();
        const std::vector<int> digits(answer.begin(), answer.end());
        EXPECT_EQ(std::set<int>(digits.begin(), digits.end()).size(), digits.size())
            << "four different digits";
        for (int digit : digits) {
            EXPECT_GE(digit, 1);
            EXPECT_LE(digit, 9);
        }
        answers.insert(digits);
    }
    EXPECT_EQ(answers.size(), 4u) << "the same seed asks the same, other seeds ask otherwise";
}

}  // namespace
