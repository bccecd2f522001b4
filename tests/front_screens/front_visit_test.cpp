#include <functional>
#include <map>
#include <string>

#include "engine/storage/key_value_store.h"
#include "front_screens_fixture.h"
#include "screens/chooser/chooser.h"
#include "screens/front/language_popup.h"

namespace {

class FrontVisitTest : public FrontScreensTest {
protected:
    void expectMenuTitled(int title) {
        auto* menu = screen<HelloWorld>();
        ASSERT_NE(menu, nullptr) << "the main menu runs";
        ASSERT_NE(menu->title(), nullptr);
        EXPECT_EQ(menu->title()->textureName(), "Language_title_" + std::to_string(title) + ".png");
    }
};

// The script runs piece by piece; after each piece the test checks what its "# expect:"
// line names, so the same file replayed in a window shows the same visit.
TEST_F(FrontVisitTest, LaunchLanguageChoiceChooserAndHomeAgain) {
    const std::map<std::string, std::function<void()>> checks{
        {"main menu in French", [&] { expectMenuTitled(4); }},
        {"language popup",
         [&] {
             auto* menu = screen<HelloWorld>();
             ASSERT_NE(menu, nullptr);
             ASSERT_FALSE(menu->children().empty());
             EXPECT_NE(dynamic_cast<LanguageSelection*>(menu->children().back().get()), nullptr);
             EXPECT_EQ(effectCount("click.mp3"), 1);
         }},
        {"main menu in the sixth language",
         [&] {
             expectMenuTitled(6);
             EXPECT_TRUE(logged("lang_id5"));
             EXPECT_EQ(engine().store().getInteger("set_language"), 6);
             EXPECT_TRUE(logged("lockopen"));
         }},
        {"chooser",
         [&] {
             EXPECT_NE(screen<level_screen>(), nullptr);
             EXPECT_EQ(effectCount("play_btn.mp3"), 1);
         }},
    };

    Boot french;
    french.language = "fr";
    boot(french);

    const int checked =
        replayChecked(MIRAVELLE_SOURCE_DIR "/tests/front_screens/front_visit.replay",
                      [&](const std::string& expectation) {
                          auto check = checks.find(expectation);
                          ASSERT_NE(check, checks.end()) << "a check for every expectation";
                          check->second();
                      });
    EXPECT_EQ(checked, 5);
    // Back home, the menu still shows the stored choice; only the first menu read no choice.
    EXPECT_EQ(logCount("lockopen"), 2);
}

}  // namespace
