// What a screen shows later (an overlay, a cycle of pictures, an effect a touch starts) is
// decoded and uploaded while the screen is built, so no frame of it waits for a picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fixed_step_driver.h"
#include "engine/particles/particle_effect.h"
#include "engine/render/texture.h"
#include "frames/routes.h"
#include "support/decoder_elsewhere.h"
#include "support/game_fixture.h"

namespace {

bool uploaded(eng::Engine& engine, const std::string& file) {
    const auto texture = file.ends_with(".plist") ? eng::loadEmitterConfig(file)->texture
                                                  : engine.textures().find(file);
    return texture && texture->hasGpuCopy();
}

struct Screen {
    const char* name;
    std::string before;  ///< from launch to the screen before it, this one chosen
    std::string route;   ///< from there to just after the screen is built
    /// Pictures not drawn yet (parked, or not in the tree at all), and particle files
    /// (".plist") whose picture counts: uploaded as the screen is built.
    std::vector<std::string> built;
    /// Pictures that only a touch shows (a popup's, the next background): decoded while the
    /// screen shows, not while the screen before it does.
    std::vector<std::string> whileShown;
};

const Screen kScreens[] = {
    {"main_menu",
     "wait 1",
     "wait 1.1",
     {"Character-2.png"},
     {"black_bg.png", "popup.png", "PopUp_Close.png", "Language_11.png"}},
    {"chooser", "", std::string(kToChooser), {"ExplodingRing.plist", "dress.plist"}, {}},
    {"spa",
     "",
     std::string(kToChooser) + "step open the spa tile\nwait 1.6",
     {"eyebrow.plist"},
     {}},
    {"makeup",
     "",
     std::string(kToChooser) + "step open the makeup tile\nwait 1.6",
     {"Lence 1_Penal.png", "Makeup_Nose Ring 10_Penal.png", "like.plist"},
     {}},
    {"dressup",
     "",
     std::string(kToChooser) + "step open the dress-up tile\nwait 1.6",
     {"Shoe_panel_10.png"},
     {}},
    {"photo_view",
     std::string(kToChooser) + "step open the photo tile\nwait 0.5",
     "wait 1.1",
     {"Complete_Star_Blue_Particle.plist"},
     {"spa_I Pad Size.png", "IPhone_6S_Rose_Gold.png", "Twitter_sharing.png"}},
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class Preload : public GameTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(Preload, WhatTheScreenShowsLaterIsReadyBeforeATouchCanShowIt) {
    boot();
    replay(GetParam().before);
    engine().finishWorkAhead();
    for (const std::string& file : GetParam().whileShown) {
        EXPECT_FALSE(engine().textures().isHeldOrAhead(file)) << file << ": a screen early";
    }
    replay(GetParam().route);
    for (const std::string& file : GetParam().built) {
        EXPECT_TRUE(uploaded(engine(), file)) << file << ": not uploaded as the screen is built";
    }
    EXPECT_EQ(engine().textures().leftOutAhead(), 0u);
    engine().finishWorkAhead();
    for (const std::string& file : GetParam().whileShown) {
        EXPECT_TRUE(uploaded(engine(), file)) << file << ": not made ready while it shows";
    }
}

// The round from the chooser on, as kRoundOfEveryScreen plays it after its way there.
std::string roundFromTheChooser() {
    return std::string(kRoundOfEveryScreen).substr(std::string(kToChooser).size());
}

// The cache holds what may be drawn soon: leaving a screen lets go of what it alone showed, so
// a second round decodes those pictures again, ahead of their screens as the first did.
TEST_F(GameTest, LeavingAScreenLetsGoOfWhatItAloneShowsAndASecondRoundDecodesItAheadAgain) {
    boot();
    replay(kRoundOfEveryScreen);
    ASSERT_FALSE(imagesShowing(scene(), "FaceBook_sharing.png").empty()) << "round not played";
    engine().finishWorkAhead();
    struct Held {
        const char* picture;
        bool held;
        const char* why;
    };
    const Held cases[] = {
        {"FaceBook_sharing.png", true, "the photo's popup shows it"},
        {"makeup_I-Pad-Size.png", true, "a background the photo view may show next"},
        {"level_Background.png", true, "the chooser's, where the back key leads"},
        {"spa_character.png", false, "the spa's alone"},
        {"Lence 1_Penal.png", false, "the makeup's alone"},
        {"Shoe_panel_10.png", false, "the dress-up's alone"},
        {"popup.png", false, "the language popup's, on the main menu"},
        {"Splash-Screen.png", false, "the splash's"},
    };
    for (const Held& c : cases) {
        EXPECT_EQ(engine().textures().find(c.picture) != nullptr, c.held)
            << c.picture << ": " << c.why;
    }
    const std::uint64_t decodes = eng::Texture::fileDecodes();
    replay("back\nwait 1.2\n" + roundFromTheChooser());
    ASSERT_FALSE(imagesShowing(scene(), "FaceBook_sharing.png").empty()) << "round not played";
    EXPECT_GT(eng::Texture::fileDecodes(), decodes) << "the activities' pictures again";
    EXPECT_EQ(engine().textures().decodedUnasked(), 1u) << "the splash's, and no other";
    EXPECT_EQ(engine().textures().leftOutAhead(), 0u);
}

// A fresh game walking to every screen in turn, the description and the photo view's popup
// among them, the photo view once from the dress-up and once from its tile.
const std::string kColdWalk =
    std::string("wait 3.1\n") + "tap 75.5 79985071\nwait 1\nback\nwait 1.2\n" +  // the description
    "step press play\nwait 1.2\n" +                                              // the chooser
    "step open the spa tile\nwait 1.6\nback\nwait 1.2\n" +                       // the spa
    "step open the makeup tile\nwait 1.6\ntap 150 238\nwait 1.2\n" +             // the makeup
    "back\nwait 1.2\n" +                                                         //
    "step open the dress-up tile\nwait 1.6\ntap 70 766\nwait 1.05\n" +           // the dress-up
    "tap 710 909\nwait 1.5\ntap 85 587\nwait 1.8\ntap 85 731\nwait 1\n" +        // photo and popup
    "back\nwait 1.2\nstep open the photo tile\nwait 1.6\n";                      // the photo tile

// What a screen shows is asked for while the screen before it shows, and decoded then, off
// the game thread or, without threads, a slice between frames: of all the pictures of the
// walk, only the very first screen's is decoded when the game asks for it.
TEST_F(GameTest, AColdWalkThroughEveryScreenDecodesNoPictureWhenItIsAskedFor) {
    for (const int threads : {eng::PictureLoader::defaultThreads(), 0}) {
        SCOPED_TRACE(std::to_string(threads) + " decoding threads");
        boot();
        engine().textures().setDecodingThreads(threads);
        replay(kColdWalk);
        ASSERT_FALSE(imagesShowing(scene(), "Camera-Button.png").empty()) << "walk not played";
        EXPECT_EQ(engine().textures().decodedUnasked(), 1u) << "the splash, and no other";
    }
}

// Frames at the fixed step whose pictures are decoded by a decoder elsewhere that takes two at
// once, as the page's worker does, and answers between frames, each a frame after it was
// handed: as the worker's messages come between the page's animation frames.
class AnsweringBetweenFrames final : public eng::FixedStepDriver {
public:
    AnsweringBetweenFrames(eng::Engine& engine, DecoderElsewhere& decoder)
        : FixedStepDriver(engine, ""), m_decoder(decoder) {}

private:
    void frame() override {
        FixedStepDriver::frame();
        while (!m_decoder.handed.empty()) {
            m_decoder.answerOldest([this](std::uint64_t ticket, eng::DecodedPicture&& picture) {
                m_engine.textures().decodedElsewhere(ticket, std::move(picture));
            });
        }
    }
    DecoderElsewhere& m_decoder;
};

// With the pictures decoded elsewhere (the page's worker), the game thread decodes none of
// the walk's but the splash's: a screen whose pictures are still being decoded waits for
// them, as for files still on their way, and then shows them whole.
TEST_F(GameTest, AColdWalkWithADecoderElsewhereDecodesNoPictureOnTheGameThread) {
    boot();
    engine().textures().setDecodingThreads(0);
    DecoderElsewhere decoder(2);
    engine().textures().setDecoderElsewhere(&decoder);
    const std::uint64_t before = eng::pictureFileDecodes();
    AnsweringBetweenFrames frames(engine(), decoder);
    ASSERT_TRUE(frames.playText("the cold walk", kColdWalk));
    ASSERT_FALSE(imagesShowing(scene(), "Camera-Button.png").empty()) << "walk not played";
    EXPECT_EQ(engine().textures().decodedUnasked(), 1u) << "the splash, and no other";
    EXPECT_GT(decoder.answered, 100) << "the walk's pictures came from the decoder elsewhere";
    // The particles' two small pictures are read with their effects' files, ahead; no screen's
    // picture is decoded on the game thread.
    EXPECT_LE(eng::pictureFileDecodes() - before - std::uint64_t(decoder.answered), 2u);
    EXPECT_FALSE(imagesShowing(scene(), "Camera-Button.png").front()->texture()->isEmpty());
    engine().textures().setDecoderElsewhere(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Preload, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
