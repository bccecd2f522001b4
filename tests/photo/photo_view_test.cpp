/*
 * Drives the photo view with the fixture's taps, keys and clock, and compares texture names,
 * effect counts and scales with fixed expectations. One test enters the screen both through the
 * chooser and by a direct hand-over, and checks which pictures are worn. The other taps the
 * background button round its cycle, and tries the button and the back key again while the lock
 * holds.
 */
#include <array>
#include <string>

#include "photo_fixture.h"

namespace {

using PhotoViewTest = PhotoTest;

// Looks at direct children only; the cast gives null for other node types, which are passed over.
// An effect counts for as long as it stays a child, playing or not.
int starEffects(photo_view_playarea* photo) {
    int count = 0;
    for (const auto& child : photo->children()) {
        auto* effect = dynamic_cast<eng::ParticleEffect*>(child.get());
        if (effect && effect->fileName() == "Complete_Star_Blue_Particle.plist") ++count;
    }
    return count;
}

TEST_F(PhotoViewTest, WearsTheOutfitHandedOverAndTheDefaultOneFromTheChooser) {
    struct Case {
        const char* name;
        bool fromChooser;
        Outfit outfit;
        /// Shoes, dress, necklace, hair, earring, bracelet.
        std::array<const char*, 6> worn;
    };
    // `outfit` is in Outfit's order and `worn` in that of Worn, so {10, 2, 7, 1, 3, 5} becomes
    // shoes 5, dress 10, necklace 1, hair 2, earring 7, bracelet 3. The numbers within each
    // handed-over case all differ, so two swapped categories would show.
    const Case cases[] = {
        {"from the chooser, over an earlier outfit",
         true,
         {3, 3, 3, 3, 3, 3},
         {"Shoe 10_use.png", "Dress 4_Use.png", "Neckless-10_Use.png", "Hair-10_Use.png",
          "Earing-10_Use.png", "Braclate 10_Use.png"}},
        {"handed over, dress 10",
         false,
         {10, 2, 7, 1, 3, 5},
         {"Shoe 5_use.png", "Dress 10_Use.png", "Neckless-1_Use.png", "Hair-2_Use.png",
          "Earing-7_Use.png", "Braclate 3_Use.png"}},
        {"handed over, dress 7",
         false,
         {7, 10, 4, 9, 6, 8},
         {"Shoe 8_use.png", "Dress 7_Use.png", "Neckless-9_Use.png", "Hair-10_Use.png",
          "Earing-4_Use.png", "Braclate 6_Use.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leftover 3s must not show through the chooser: there the dress is 4 and the other
        // layers are 10.
        auto* photo = c.fromChooser ? openFromChooser(c.outfit) : openHandedOver(c.outfit);
        ASSERT_NE(photo, nullptr);
        for (std::size_t i = 0; i < c.worn.size(); ++i) {
            const eng::ImageNode* layer = photo->worn(static_cast<Worn>(i));
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->textureName(), c.worn[i]);
            EXPECT_EQ(layer->parent(), photo);
        }
        EXPECT_EQ(photo->backgroundImage()->textureName(), "Dress_I Pad Size.png");
        EXPECT_EQ(photo->characterImage()->textureName(), "dress_Character.png");
        // The screen only reads the hand-off.
        EXPECT_EQ(pass_dress_count, c.fromChooser ? 10 : c.outfit.dress);
        EXPECT_FALSE(logged("stand-in for photo_view_playarea"));
    }
}

TEST_F(PhotoViewTest, BackgroundButtonCyclesFourPicturesUnderALockAndAddsAStarEachTime) {
    auto* photo = openFromChooser();
    ASSERT_NE(photo, nullptr);
    ASSERT_FLOAT_EQ(photo->backgroundButton()->scale(), 1.0f);
    const float backgroundScaleY = photo->backgroundImage()->scaleY();

    // The view opens on the Dress picture, so the fourth tap returns to it and the fifth shows the
    // cycle starting over.
    const char* const cycle[] = {"main_bg.png", "spa_I Pad Size.png", "makeup_I-Pad-Size.png",
                                 "Dress_I Pad Size.png", "main_bg.png"};
    int taps = 0;
    for (const char* picture : cycle) {
        SCOPED_TRACE(picture);
        tapDrawn(photo->backgroundButton());
        ++taps;
        EXPECT_EQ(photo->backgroundImage()->textureName(), picture);
        EXPECT_FLOAT_EQ(photo->backgroundImage()->scaleY(), backgroundScaleY);
        EXPECT_EQ(effectCount("texture_change.mp3"), taps);
        // Stays 0.9 on each tap, not 0.81 on the second, so the shrink must not build up.
        EXPECT_FLOAT_EQ(photo->backgroundButton()->scale(), 0.9f);
        EXPECT_EQ(starEffects(photo), taps) << "every tap adds a star effect and keeps the others";
        EXPECT_EQ(photo->lastBackgroundEffect()->position(), eng::Vec2(384, 512));

        // Within the lock neither a second tap nor the back key answers.
        advance(0.5);
        tapDrawn(photo->backgroundButton());
        back();
        EXPECT_EQ(photo->backgroundImage()->textureName(), picture);
        EXPECT_EQ(effectCount("texture_change.mp3"), taps);
        EXPECT_FALSE(logged("You pressed back button"));
        advance(0.3);  // past the 0.8 s lock
    }
    // Five taps over four pictures leave 5 - 4 = 1.
    EXPECT_EQ(photo->bgCount(), 1);

    back();
    EXPECT_NE(runUntil<level_screen>(0.1), nullptr) << "the back key leads to the chooser";
}

}  // namespace
