#include <string>

#include "app/globals.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "spa_fixture.h"

namespace {

// The visit script plays the whole spa by touches only; after each tool the test checks the
// step that its "# expect:" line names, so the same file replayed in a window shows the
// same visit.
TEST_F(SpaTest, WholeSpaByTouchFromTheFirstCreamToTheOpenSettingsPanel) {
    boot();
    int step = 0;
    replayChecked(kVisit, [&](const std::string& expectation) {
        if (expectation == "chooser") {
            EXPECT_NE(screen<level_screen>(), nullptr);
            return;
        }
        auto* spa = screen<Spa>();
        ASSERT_NE(spa, nullptr);
        if (expectation == "step 18 with the settings panel open") {
            EXPECT_EQ(spa->tool_needto_use, Spa::kFinished);
            ASSERT_NE(::Setting_Playarea, nullptr);
            EXPECT_TRUE(::Setting_Playarea->isOpen());
            EXPECT_EQ(step, Spa::kLastStep);
            return;
        }
        ++step;
        EXPECT_EQ(expectation, "step " + std::to_string(step));
        EXPECT_EQ(spa->tool_needto_use, step);
    });
    EXPECT_EQ(step, Spa::kLastStep);
    EXPECT_NE(screen<level_screen>(), nullptr) << "the visit ends on the chooser";
}

}  // namespace
