/*
 * Shows nine lines of text over a background, with a pulsing button that leads back to the main
 * menu; build() asks for a full-screen ad before it adds anything and keeps pointers to the nodes
 * for later use.
 */
#include "screens/front/description.h"

#include "app/full_screen_ads.h"

namespace {

// One line of text. The height is the y passed to at(); the entries step down by 70, from 750 to
// 190.
struct Line {
    const char* text;
    float pointSize;
    float height;
};

// The wording is the game's own, typos included.
constexpr std::array<Line, Description_screen::kLineCount> kLines{{
    {"Princess Is Waiting For you", 45, 750},
    {"Dear Girls are you waiting for Miravelle", 45, 680},
    {"Everyone likes to dress,dressup,makeup", 45, 610},
    {"Every girl like spa makeup and Dressup", 45, 540},
    {"And Enjoy this Miravelle Makeup", 45, 470},
    {"Like Princess Makeup and Dressupup", 45, 400},
    {"With Amazing Christmas Accessories And", 44, 330},
    {"Costumes And Ready to look like a", 45, 260},
    {"Miravelle", 45, 190},
}};

constexpr float kLineX = 375.014343f;
constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Vec2 kHomePosition{75.506287f, 940.273621f};
constexpr const char* kBackgroundPicture = "main_bg.png";
constexpr const char* kHomePicture = "Description.png";

}  // namespace

void Description_screen::addShownFiles(FileList& files) {
    files.insert(files.end(), {kBackgroundPicture, kHomePicture});
}

void Description_screen::build() {
    requestFullScreenAd(FullScreenAd::DescriptionBuilt);
    m_background = addImage(kBackgroundPicture, {384, 512});

    // kLines and m_lines both take their size from kLineCount, so i fits both; adding a line means
    // raising that count too.
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const Line& line = kLines[i];
        auto label = eng::TextLabel::create(line.text, kFont, line.pointSize, {}, eng::HAlign::Left,
                                            eng::VAlign::Top);
        label->setTextColour(kWhite);
        label->setPosition(at(kLineX, line.height));
        m_lines[i] = addChild(std::move(label), 0);
    }

    // The callback captures this, so the button must not outlive the screen it belongs to.
    m_homeButton = addButton(
        kHomePicture, [this](eng::ImageButton* sender) { Home_clicked(sender); }, kHomePosition, 1);
    pulse(m_homeButton, 1.0f, 1.1f, 0.7f);
    m_homeMenu = m_homeButton->parent();
}

void Description_screen::Home_clicked(eng::ImageButton*) {
    playSound("play_btn.mp3");
    goTo(ScreenId::MainMenu);
}
