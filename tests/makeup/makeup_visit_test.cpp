#include <string>

#include "app/full_screen_ads.h"
#include "makeup_fixture.h"

namespace {

// The script opens every category and chooses one item from each of its side-panel pages, with
// touches only; the same file replayed in a window shows the same visit.
TEST_F(MakeupTest, VisitOpensEveryCategoryAndChoosesFromBothPages) {
    boot();
    const std::string wears = "wears ";
    const int checked = replayChecked(
        MIRAVELLE_SOURCE_DIR "/tests/makeup/makeup_visit.replay",
        [&](const std::string& expectation) {
            if (expectation == "chooser") {
                EXPECT_NE(screen<level_screen>(), nullptr);
                return;
            }
            auto* makeup = screen<Makeup>();
            ASSERT_NE(makeup, nullptr) << "the makeup runs";
            if (expectation == "makeup") return;
            ASSERT_EQ(expectation.rfind(wears, 0), 0u) << "a check for every expectation";
            const std::string file = expectation.substr(wears.size());
            int wearing = 0;
            for (int i = 0; i < Makeup::kCategoryCount; ++i) {
                wearing += makeup->wornLayer(i)->textureName() == file;
            }
            EXPECT_EQ(wearing, 1);
        });
    EXPECT_EQ(checked, 22);
    // Twenty choices: each one counted, sounded and answered by one reaction.
    EXPECT_EQ(FullScreen_ad, 20);
    EXPECT_EQ(effectCount("texture_change.mp3"), 20);
    EXPECT_EQ(logCount("case1") + logCount("case2") + logCount("case3"), 20);
}

}  // namespace
