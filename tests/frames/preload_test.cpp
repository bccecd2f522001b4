// What a screen shows later (an overlay, a cycle of pictures, an effect a touch starts) is
// decoded and uploaded while the screen is built, so no frame of it waits for a picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles/particle_effect.h"
#include "engine/render/texture.h"
#include "frames/routes.h"
#include "support/game_fixture.h"

namespace {

struct Screen {
    const char* name;
    std::string route;  ///< from launch to just after the screen is built
    /// Pictures not drawn yet (parked, or not in the tree at all), and particle files
    /// (".plist") whose picture counts.
    std::vector<std::string> later;
};

const Screen kScreens[] = {
    {"main_menu",
     "wait 2.1",
     {"Character-2.png", "black_bg.png", "popup.png", "PopUp_Close.png", "Language_11.png"}},
    {"chooser", std::string(kToChooser), {"ExplodingRing.plist", "dress.plist"}},
    {"spa", std::string(kToChooser) + "step open the spa tile\nwait 1.6", {"eyebrow.plist"}},
    {"makeup",
     std::string(kToChooser) + "step open the makeup tile\nwait 1.6",
     {"Lence 1_Penal.png", "Makeup_Nose Ring 10_Penal.png", "like.plist"}},
    {"dressup",
     std::string(kToChooser) + "step open the dress-up tile\nwait 1.6",
     {"Shoe_panel_10.png"}},
    {"photo_view",
     std::string(kToChooser) + "step open the photo tile\nwait 1.6",
     {"spa_I Pad Size.png", "IPhone_6S_Rose_Gold.png", "Twitter_sharing.png",
      "Complete_Star_Blue_Particle.plist"}},
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class Preload : public GameTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(Preload, WhatTheScreenShowsLaterIsUploadedAsItIsBuilt) {
    boot();
    replay(GetParam().route);
    for (const std::string& file : GetParam().later) {
        SCOPED_TRACE(file);
        const bool effect = file.ends_with(".plist");
        const auto texture =
            effect ? eng::loadEmitterConfig(file)->texture : engine().textures().find(file);
        ASSERT_NE(texture, nullptr) << "not decoded";
        EXPECT_TRUE(texture->hasGpuCopy()) << "not uploaded";
    }
}

// Each picture's file is read once: once uploaded its decoded pixels go, and nothing asks
// for them again on the way round every screen and back.
TEST_F(GameTest, EveryPictureIsDecodedOnceOnARoundOfEveryScreen) {
    const std::uint64_t before = eng::Texture::fileDecodes();
    boot();
    const std::string round = kRoundOfEveryScreen;
    replay(round + "back\nwait 1.2\nback\nwait 1.2\n" + round);
    EXPECT_TRUE(imagesShowing(scene(), "FaceBook_sharing.png").size() > 0) << "round not played";
    engine().finishWorkAhead();
    EXPECT_EQ(eng::Texture::fileDecodes() - before, engine().textures().count());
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

INSTANTIATE_TEST_SUITE_P(EveryScreen, Preload, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
