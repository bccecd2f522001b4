/*
 * Opens the description screen from a freshly booted main menu, then checks what it draws and how
 * a player leaves it. Both tests start from openDescription(), which returns null when either
 * screen fails to appear, so each asserts on the pointer before using it. The first test reads the
 * labels and background off the screen's node tree. The second boots once per way out, so its
 * sound and log counts start afresh each time.
 */
#include "screens/front/description.h"

#include <string>
#include <vector>

#include "engine/text/text_label.h"
#include "front_screens_fixture.h"

namespace {

class DescriptionTest : public FrontScreensTest {
protected:
    // Calls the click handler directly because the menu draws this button above the window, where
    // no tap lands. The change of screen then gets 0.1 s, about six frames.
    Description_screen* openDescription() {
        auto* menu = bootToMainMenu();
        if (!menu) return nullptr;
        menu->Desc_clicked(menu->descriptionButton());
        return runUntil<Description_screen>(0.1);
    }
};

TEST_F(DescriptionTest, ShowsNineWhiteLinesWithTheSeventhOnePointSmaller) {
    auto* description = openDescription();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(hostCount("showFullAd"), 1);

    std::vector<eng::TextLabel*> labels;
    for (const auto& child : description->children()) {
        // Only direct children are searched, and their order matters: labels[i] has to be the line
        // at heights[i], 70 units below the one before.
        if (auto* label = dynamic_cast<eng::TextLabel*>(child.get())) labels.push_back(label);
    }
    ASSERT_EQ(labels.size(), 9u);
    const float heights[] = {750, 680, 610, 540, 470, 400, 330, 260, 190};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const eng::TextLabel& label = *labels[i];
        EXPECT_EQ(label.pointSize(), i == 6 ? 44.0f : 45.0f);
        EXPECT_EQ(label.fontAsset(), "fonts/Marker Felt.ttf");
        EXPECT_EQ(label.textColour(), (eng::Color3B{255, 255, 255}));
        EXPECT_EQ(label.hAlign(), eng::HAlign::Left);
        EXPECT_EQ(label.vAlign(), eng::VAlign::Top);
        EXPECT_EQ(label.position(), eng::Vec2(375.014343f, heights[i]));
        EXPECT_GT(label.contentSize().width, 0.0f) << "the font renders";
        // The whole line is drawn inside the window.
        const eng::Rect drawn = label.boundingBox();
        EXPECT_GE(drawn.origin.x, 0.0f) << label.string();
        EXPECT_LE(drawn.origin.x + drawn.size.width, 768.0f) << label.string();
    }
    EXPECT_EQ(labels[0]->string(), "Princess Is Waiting For you");
    EXPECT_EQ(labels[6]->string(), "With Amazing Christmas Accessories And");
    EXPECT_EQ(labels[8]->string(), "Miravelle");

    // Squeezed to 0.8, with the background stretched to cover the window.
    EXPECT_FLOAT_EQ(description->scaleY(), 0.8f);
    auto backgrounds = imagesShowing(description, "main_bg.png");
    ASSERT_EQ(backgrounds.size(), 1u);
    // This scale works inside the screen's own: 0.8 × 1.3 = 1.04, a little over full height.
    EXPECT_FLOAT_EQ(backgrounds.front()->scaleY(), 1.3f);
}

TEST_F(DescriptionTest, HomeButtonAndBackKeyReturnToTheMainMenu) {
    struct Case {
        const char* how;
        bool home;
    };
    for (const Case c : {Case{"home button", true}, Case{"back key", false}}) {
        SCOPED_TRACE(c.how);
        auto* description = openDescription();
        ASSERT_NE(description, nullptr);
        if (c.home) {
            tapDrawn(description->homeButton());
        } else {
            back();
        }
        // The two ways out leave different traces: the home button plays a second sound and logs
        // nothing, while the back key is silent but logged.
        EXPECT_EQ(effectCount("play_btn.mp3"), c.home ? 2 : 1);  // one came from the menu
        EXPECT_EQ(logged("You pressed back button"), !c.home);
        EXPECT_NE(runUntil<HelloWorld>(0.1), nullptr);
    }
}

}  // namespace
