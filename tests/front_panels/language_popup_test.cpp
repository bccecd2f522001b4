#include "screens/front/language_popup.h"

#include <fstream>
#include <sstream>
#include <string>

#include "app/globals.h"
#include "panel_support.h"
#include "screens/front/main_menu.h"

namespace {

class LanguagePopupTest : public FrontPanelTest {
protected:
    /// Boots to the main menu and opens a popup on it, as its language button does.
    LanguageSelection& openPopup(const Boot& settings = {}) {
        bootToMainMenu(settings);
        m_menu = screen<HelloWorld>();
        EXPECT_NE(m_menu, nullptr);
        return *m_menu->addChild(LanguageSelection::create(), 5000);
    }

    std::string storeFile() const {
        std::ifstream in(dataDir() + "store.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /// Nothing the popup or the menu below could do has happened.
    void expectNothingHappened(int touchesBefore) {
        EXPECT_EQ(screenTouches(), touchesBefore) << "the menu's listener got a touch";
        EXPECT_EQ(engine().pendingScene(), nullptr);
        EXPECT_EQ(screen<HelloWorld>(), m_menu);
        EXPECT_EQ(panel()->isOpen(), false);
        for (int i = 0; i < LanguageSelection::kLanguages; ++i) {
            EXPECT_FALSE(logged("lang_id" + std::to_string(i)));
        }
    }

    HelloWorld* m_menu = nullptr;
};

TEST_F(LanguagePopupTest, ChoosingTheThirdLanguageStoresThreeAndRebuildsTheMenuInIt) {
    Boot french;
    french.language = "fr";
    LanguageSelection& popup = openPopup(french);

    advance(0.5);
    const int touchesBefore = screenTouches();
    tapDrawn(popup.languageButton(2));
    expectNothingHappened(touchesBefore);

    advance(0.55);
    tapDrawn(popup.languageButton(2));
    EXPECT_TRUE(logged("lang_id2"));
    EXPECT_EQ(LanguageID, 2);
    EXPECT_EQ(set_language, &engine().store());
    EXPECT_NE(storeFile().find("set_language=3"), std::string::npos) << storeFile();

    frame();
    ASSERT_NE(screen<HelloWorld>(), nullptr);
    EXPECT_NE(screen<HelloWorld>(), m_menu);
    EXPECT_EQ(imagesShowing(scene(), "Language_title_3.png").size(), 1u);
}

TEST_F(LanguagePopupTest, CloseAnswersAfterTwoSecondsAndParksThePopupOutOfTheWindow) {
    LanguageSelection& popup = openPopup();
    const int touchesBefore = screenTouches();

    advance(1.5);
    tapDrawn(popup.closeButton());
    EXPECT_EQ(popup.position(), (eng::Vec2{0, 0}));
    EXPECT_EQ(effectCount("click.mp3"), 0);
    expectNothingHappened(touchesBefore);

    advance(0.6);
    tapDrawn(popup.closeButton());
    EXPECT_EQ(effectCount("click.mp3"), 1);
    EXPECT_EQ(popup.position(), (eng::Vec2{564654592.0f, 56456456.0f}));
    EXPECT_EQ(popup.parent(), m_menu) << "the popup stays until the menu is left";

    // The menu answers again at once.
    tapDrawn(panel()->settingsButton());
    EXPECT_TRUE(panel()->isOpen());
    tap(384, 600);
    EXPECT_EQ(screenTouches(), touchesBefore + 1);
}

TEST_F(LanguagePopupTest, TouchesOnEmptyPopupAreasReachNothingBelow) {
    LanguageSelection& popup = openPopup();
    const int touchesBefore = screenTouches();
    // While the language buttons are still hidden, the menu's own controls lie under the
    // popup's background too.
    advance(0.1);
    tapDrawn(m_menu->playButton());
    tapDrawn(m_menu->languageButton());
    for (double wait : {0.0, 2.5}) {
        advance(wait);
        tapDrawn(panel()->settingsButton());
        // Near the corners of the background as drawn (the popup is squeezed with the menu).
        tap(20, 90);
        tap(748, 935);
        expectNothingHappened(touchesBefore);
        EXPECT_EQ(effectCount("click.mp3"), 0);
        EXPECT_EQ(popup.position(), (eng::Vec2{0, 0}));
    }
    // Below the squeezed menu, where the play button's shifted hit area reaches at the top of
    // its pulse.
    for (int step = 0; step < 15; ++step) {
        advance(0.1);
        tap(384, 76);
    }
    expectNothingHappened(touchesBefore);
}

}  // namespace
