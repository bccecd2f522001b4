/*
 * Drives the settings panel through simulated presses on running screens and checks the sliding
 * row, the second in which it ignores presses, the effects of its buttons and the sound switch.
 * Tables hold what is expected on the main menu and on the chooser, because the row's direction,
 * the settings button's turn and the pulses differ between the two. A test boots the game, opens
 * the panel, presses, and then reads positions, log lines, audio calls and host requests. Waits
 * between presses are part of the checks: the panel must answer again, and the row must have
 * arrived, before the next step means anything.
 */
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/globals.h"
#include "panel_support.h"
#include "screens/chooser/chooser.h"

namespace {

struct PanelCase {
    const char* name;
    ScreenId screen;                   ///< a screen that holds the panel
    std::array<eng::Vec2, 5> openRow;  ///< item k (tag k) once the row is out; item 1 = start
    float openRotation;                ///< of the settings button once the row is out
};

const PanelCase kPanels[] = {
    {"main menu",
     ScreenId::MainMenu,
     {{{700, 200}, {700, 320}, {700, 440}, {700, 560}, {700, 680}}},
     0.0f},
    {"activity chooser",
     ScreenId::Chooser,
     {{{60, 960}, {180, 960}, {300, 960}, {420, 960}, {540, 960}}},
     180.0f},
};

class SettingsPanelTest : public FrontPanelTest {
protected:
    // Starts from a fresh boot, so a case does not inherit an open row from the one before. The
    // main menu is already running after bootToMainMenu, so show() is called just for another
    // screen.
    SettingsPanel& panelOn(const PanelCase& c) {
        bootToMainMenu();
        if (c.screen != ScreenId::MainMenu) show(c.screen);
        SettingsPanel* p = panel();
        EXPECT_NE(p, nullptr) << c.name;
        return *p;
    }

    static void expectRowAt(const SettingsPanel& p, const std::array<eng::Vec2, 5>& where,
                            const char* what) {
        // Tags run from 1 and the array from 0, so tag 5 is compared with where[4].
        for (int tag = 1; tag <= 5; ++tag) {
            EXPECT_FLOAT_EQ(p.menu(tag)->position().x, where[tag - 1].x) << what << " item " << tag;
            EXPECT_FLOAT_EQ(p.menu(tag)->position().y, where[tag - 1].y) << what << " item " << tag;
        }
    }
};

// A closed row is a stack at item 1's place, so the expected positions are openRow[0] five times:
// (700, 200) on the main menu, (60, 960) on the chooser.
std::array<eng::Vec2, 5> closedRow(const PanelCase& c) {
    std::array<eng::Vec2, 5> row;
    row.fill(c.openRow[0]);
    return row;
}

TEST_F(SettingsPanelTest, SettingsButtonSlidesTheRowOutAndBackWithTheActivityToggleTurning) {
    for (const PanelCase& c : kPanels) {
        SCOPED_TRACE(c.name);
        SettingsPanel& p = panelOn(c);
        EXPECT_EQ(p.itemCount(), 5);
        expectRowAt(p, closedRow(c), "closed");
        // Added last, the settings button lies on top of the closed stack.
        EXPECT_EQ(p.children().back().get(), p.menu(1));

        tapDrawn(p.settingsButton());
        EXPECT_TRUE(p.isOpen()) << "the flag flips at the press";
        // The wait covers the slide and also outlasts the second of switch-off; with less than a
        // second, the closing tap below would fall through the panel.
        advance(1.5);
        expectRowAt(p, c.openRow, "open");
        EXPECT_FLOAT_EQ(p.settingsButton()->rotation(), c.openRotation);

        tapDrawn(p.settingsButton());
        EXPECT_FALSE(p.isOpen());
        advance(1.5);
        expectRowAt(p, closedRow(c), "closed again");
        EXPECT_FLOAT_EQ(p.settingsButton()->rotation(), 0.0f);
    }
}

TEST_F(SettingsPanelTest, PressesWithinASecondFallThroughAndTheNextPressReversesMidFlight) {
    for (const PanelCase& c : kPanels) {
        SCOPED_TRACE(c.name);
        SettingsPanel& p = panelOn(c);
        const int touchesBefore = screenTouches();

        // The presses come at about 0, 0.5 and 1.05 s. The second lands inside the switch-off and
        // goes to the screen below; the third comes just after it and is taken by the panel.
        tapDrawn(p.settingsButton());
        EXPECT_EQ(screenTouches(), touchesBefore) << "the panel takes its own presses";
        advance(0.5);
        tapDrawn(p.settingsButton());
        EXPECT_TRUE(p.isOpen()) << "a switched-off panel ignores the press";
        EXPECT_EQ(screenTouches(), touchesBefore + 1) << "the press reaches the screen below";

        advance(0.55);
        // Past the second of switch-off, the last item is still on its way out.
        ASSERT_GT(p.menu(5)->numberOfRunningActions(), 0u);
        // The last item must have left the stack and still be moving here, otherwise the next
        // press would test an ordinary close and not a reversal on the way.
        const eng::Vec2 midFlight = p.menu(5)->position();
        EXPECT_NE(midFlight, c.openRow[0]);
        tapDrawn(p.settingsButton());
        EXPECT_FALSE(p.isOpen());
        EXPECT_EQ(screenTouches(), touchesBefore + 1);

        advance(2.0);
        expectRowAt(p, closedRow(c), "reversed");
        EXPECT_FLOAT_EQ(p.settingsButton()->rotation(), 0.0f);
    }
}

TEST_F(SettingsPanelTest, AScreenPressingTheSettingsButtonActsLikeATap) {
    SettingsPanel& p = panelOn(kPanels[1]);
    // The handler is called directly with the button as its sender and no touch is dispatched, so
    // what follows comes from the handler alone.
    p.panel_clicked(p.settingsButton());
    EXPECT_TRUE(p.isOpen());
    for (int tag = 1; tag <= 5; ++tag) EXPECT_FALSE(p.menu(tag)->isEnabled()) << tag;
    EXPECT_EQ(effectCount("tap_sound.mp3"), 1);
    advance(1.05);
    for (int tag = 1; tag <= 5; ++tag) EXPECT_TRUE(p.menu(tag)->isEnabled()) << tag;
    // Together with the 1.05 s above this makes 1.55 s, time enough for the last item to arrive.
    advance(0.5);
    expectRowAt(p, kPanels[1].openRow, "open");
}

struct PressCase {
    const char* name;
    ScreenId screen;
    int tag;
    int tapSounds;           ///< "tap_sound.mp3" effects the press starts
    const char* hostMethod;  ///< the host request, or null
    const char* logLine;     ///< the line the press logs, or null
    float smallestScale;     ///< of the button during its pulse (× average scale)
    float largestScale;
};

// The rows of one screen run in order on the same open panel, so the sound is already off when
// share and more games are pressed. Their tap sounds are still expected, since muting sets volumes
// and the calls are recorded all the same. One tap for the sound rows holds for switching off;
// switching on plays two.
const PressCase kPresses[] = {
    {"menu rate", ScreenId::MainMenu, 2, 1, "rateUs", "RATE US", 0.5f, 1.2f},
    {"menu sound off", ScreenId::MainMenu, 3, 1, nullptr, nullptr, 0.5f, 1.2f},
    {"menu share", ScreenId::MainMenu, 4, 2, "shareApp", nullptr, 0.5f, 1.0f},
    {"menu more games", ScreenId::MainMenu, 5, 1, "moreGames", "More_games", 0.5f, 1.2f},
    {"activity sound off", ScreenId::Chooser, 3, 1, nullptr, nullptr, 1.0f, 1.0f},
    {"activity share", ScreenId::Chooser, 4, 1, "shareApp", nullptr, 0.5f, 1.0f},
    {"activity more games", ScreenId::Chooser, 5, 1, "moreGames", "More_games", 0.5f, 1.0f},
};

TEST_F(SettingsPanelTest, EachButtonPulsesSoundsAndAsksTheHostAsItsPanelSays) {
    for (ScreenId holder : {ScreenId::MainMenu, ScreenId::Chooser}) {
        bootToMainMenu();
        if (holder != ScreenId::MainMenu) show(holder);
        SettingsPanel& p = *panel();
        openRow(p);
        for (const PressCase& c : kPresses) {
            if (c.screen != holder) continue;
            SCOPED_TRACE(c.name);
            // Emptied before each press, so the counts below leave out the opening of the row and
            // the buttons pressed earlier.
            audio().clear();
            host().clear();
            clearLog();

            eng::ImageButton* pressed = p.button(c.tag);
            tapDrawn(pressed);
            // The extremes start at the scale just after the tap and then follow sixty frames,
            // about a second, which is longer than the pulse. Where both limits are 1.0, as for
            // the activity sound switch, the button must not pulse at all.
            float smallest = pressed->scale(), largest = pressed->scale();
            for (int i = 0; i < 60; ++i) {
                frame();
                smallest = std::min(smallest, pressed->scale());
                largest = std::max(largest, pressed->scale());
            }
            EXPECT_NEAR(smallest, c.smallestScale, 1e-4f);
            EXPECT_NEAR(largest, c.largestScale, 1e-4f);
            EXPECT_FLOAT_EQ(pressed->scale(), 1.0f) << "the pulse ends at the average scale";
            EXPECT_EQ(effectCount("tap_sound.mp3"), c.tapSounds);
            // A null hostMethod becomes an empty list, so the comparison also fails if the host
            // was asked for something unexpected.
            const std::vector<std::string> expectedHost =
                c.hostMethod ? std::vector<std::string>{c.hostMethod} : std::vector<std::string>{};
            EXPECT_EQ(host().methods(), expectedHost);
            // A null logLine leaves the log unchecked; it does not demand an empty log.
            if (c.logLine) {
                EXPECT_EQ(logCount(c.logLine), 1);
            }
            EXPECT_TRUE(p.isOpen()) << "only the settings button moves the row";
            advance(0.1);  // past the second of switch-off
        }
    }
}

/// The audio calls that matter for the sound switch, as readable strings.
std::vector<std::string> soundCalls(const eng::RecordingAudio& audio) {
    std::vector<std::string> out;
    for (const auto& call : audio.calls()) {
        char line[80];
        if (call.what == "setMusicVolume" || call.what == "setEffectsVolume") {
            // Rounding to one decimal lets a float volume such as 0.1 be compared exactly as text.
            std::snprintf(line, sizeof line, "%s %.1f", call.what.c_str(), call.value);
        } else if (call.what == "playEffect") {
            std::snprintf(line, sizeof line, "playEffect %s", call.file.c_str());
        } else if (call.what == "resumeMusic") {
            std::snprintf(line, sizeof line, "resumeMusic");
        } else {
            // Other audio calls are left out, so the expected lists need not name them.
            continue;
        }
        out.emplace_back(line);
    }
    return out;
}

// Leaves out effects, which may also play while screens change, and keeps the order in which the
// new screen sets its volumes and resumes the music.
std::vector<std::string> startUpCalls(const eng::RecordingAudio& audio) {
    auto calls = soundCalls(audio);
    std::erase_if(calls, [](const std::string& c) { return c.rfind("playEffect", 0) == 0; });
    return calls;
}

// Joins the normal and the pressed picture, so a switch that changes just one of them fails the
// comparison.
std::string soundPicture(const SettingsPanel& p) {
    return p.button(3)->normalImageName() + " / " + p.button(3)->pressedImage()->textureName();
}

TEST_F(SettingsPanelTest, SoundOffCarriesToTheNextScreenAndOnAgainEndsWithATap) {
    bootToMainMenu();
    EXPECT_EQ(soundPicture(*panel()), "Sound-On.png / Sound-On.png");
    openRow(*panel());
    audio().clear();
    tapDrawn(panel()->button(3));
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(soundPicture(*panel()), "Sound-Off.png / Sound-Off.png");
    EXPECT_EQ(soundCalls(audio()),
              (std::vector<std::string>{"playEffect tap_sound.mp3", "setEffectsVolume 0.0",
                                        "setMusicVolume 0.0"}));

    // The new screen has to apply the muted state itself: it shows the off picture from the start
    // and sets both volumes to 0 again.
    audio().clear();
    show(ScreenId::Chooser);
    EXPECT_EQ(soundPicture(*panel()), "Sound-Off.png / Sound-Off.png");
    EXPECT_EQ(startUpCalls(audio()),
              (std::vector<std::string>{"setEffectsVolume 0.0", "setMusicVolume 0.0"}));
    EXPECT_FLOAT_EQ(engine().audio().backgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine().audio().effectsVolume(), 0.0f);

    openRow(*panel());
    audio().clear();
    tapDrawn(panel()->button(3));
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(soundPicture(*panel()), "Sound-On.png / Sound-On.png");
    // Two taps are expected here: the first is started while the effects volume is still 0, the
    // second after both volumes are back.
    EXPECT_EQ(soundCalls(audio()),
              (std::vector<std::string>{"playEffect tap_sound.mp3", "setEffectsVolume 1.0",
                                        "setMusicVolume 0.1", "playEffect tap_sound.mp3"}));

    audio().clear();
    show(ScreenId::MainMenu);
    // The order counts: the main menu sets music before effects and then resumes the music, while
    // the chooser above sets effects first.
    EXPECT_EQ(
        startUpCalls(audio()),
        (std::vector<std::string>{"setMusicVolume 0.1", "setEffectsVolume 1.0", "resumeMusic"}));
}

struct GlobalCase {
    const char* name;
    ScreenId screen;
    // Points to the global pointer itself, so the test can read it again after the screen has
    // changed it. The word class is needed because a global variable of the same name hides the
    // type.
    class Setting_Playarea** global;
};

TEST_F(SettingsPanelTest, MenuButtonLeadsToTheChooserHalfASecondLaterAndTheGlobalIsCleared) {
    const GlobalCase cases[] = {
        {"spa", ScreenId::Spa, &::Setting_Playarea},
        {"photo view", ScreenId::Photo, &Setting_Playarea1},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.name);
        bootToMainMenu();
        show(c.screen);
        SettingsPanel* p = panel();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(*c.global, asActivityPanel(p));
        openRow(*p);
        eng::Scene* activity = scene();

        tapDrawn(p->button(2));
        // At 0.42 s the pulse is over but the activity must still be running; the further 0.1 s
        // passes the half second at which the chooser takes over.
        advance(0.42);
        EXPECT_EQ(scene(), activity);
        EXPECT_FLOAT_EQ(p->button(2)->scale(), 1.0f) << "the 0.4 s pulse finishes first";
        advance(0.1);
        EXPECT_NE(screen<level_screen>(), nullptr);
        // Leaving the activity must reset the global, or it would go on pointing to the panel of a
        // scene that is no longer running.
        EXPECT_EQ(*c.global, nullptr);
    }
}

}  // namespace
