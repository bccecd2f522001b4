/*
 * Plays one whole visit from a replay script and checks the game at named points along it. The
 * script supplies the input, and the map ties each checkpoint name to a lambda that compares the
 * current screen, the counters or the saved picture with what is expected. Two baselines are
 * shared by reference: the photo view checkpoint fills them and later ones measure growth from
 * them, so it has to run before those.
 */
#include <functional>
#include <map>
#include <string>

#include "photo_fixture.h"
#include "screens/dressup/dress_up.h"

namespace {

using TypicalVisitTest = PhotoTest;

TEST_F(TypicalVisitTest, FromLaunchThroughDressUpAndPhotoToSharingAndTheChooserAgain) {
    using Category = Dressup_playarea::Category;
    // ASSERT_NE returns from this lambda alone, so a missing screen skips the three comparisons
    // without ending the test body.
    auto dressUpWears = [&](const char* dress, const char* hair, const char* shoes) {
        auto* d = screen<Dressup_playarea>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->wornLayer(Category::Dress)->textureName(), dress);
        EXPECT_EQ(d->wornLayer(Category::Hair)->textureName(), hair);
        EXPECT_EQ(d->wornLayer(Category::Shoes)->textureName(), shoes);
    };
    // What the host and the speakers had before the photo view.
    int ads = 0;
    int clicks = 0;
    // The keys have to match the checkpoint names in the script. A map sorts by key, so "chooser
    // again" comes before "photo view in the outfit handed over" here, and the order of entries
    // says nothing about when they run.
    const std::map<std::string, std::function<void()>> checks{
        {"main menu", [&] { EXPECT_NE(screen<HelloWorld>(), nullptr); }},
        {"chooser", [&] { EXPECT_NE(screen<level_screen>(), nullptr); }},
        {"dress-up in its default outfit",
         [&] { dressUpWears("Dress 4_Use.png", "Hair-8_Use.png", "Shoe 3_use.png"); }},
        {"dress 10, hair 5 and shoes 2 worn",
         [&] { dressUpWears("Dress 10_Use.png", "Hair-5_Use.png", "Shoe 2_use.png"); }},
        {"photo view in the outfit handed over",
         [&] {
             auto* photo = screen<photo_view_playarea>();
             ASSERT_NE(photo, nullptr);
             EXPECT_EQ(pass_dress_count, 10);
             ads = hostCount("showChartboost_FULLAD");
             clicks = effectCount("click.mp3");
             // Dress 10 arrives as 10, and the photo view wears it, and the dress-up's own
             // earrings, necklace and bracelet, as the dress-up showed them.
             const std::pair<Worn, const char*> worn[] = {
                 {Worn::Dress, "Dress 10_Use.png"},      {Worn::Hair, "Hair-5_Use.png"},
                 {Worn::Shoes, "Shoe 2_use.png"},        {Worn::Earring, "Earing-4_Use.png"},
                 {Worn::Necklace, "Neckless-8_Use.png"}, {Worn::Bracelet, "Braclate 5_Use.png"},
             };
             for (const auto& [layer, picture] : worn) {
                 EXPECT_EQ(photo->worn(layer)->textureName(), picture);
             }
         }},
        {"popup showing the saved photo",
         [&] {
             auto* photo = screen<photo_view_playarea>();
             ASSERT_NE(photo, nullptr);
             EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads + 1);
             // Needs no baseline, as the visit takes a single photo.
             EXPECT_EQ(effectCount("camera_Click.wav"), 1);
             EXPECT_FLOAT_EQ(photo->popupLayer()->scale(), 1.0f);
             EXPECT_NE(photo->photoPreview(), nullptr);
             const Picture saved(savedPhoto());
             ASSERT_TRUE(saved.loaded());
             EXPECT_EQ(saved.width(), 768);
             EXPECT_EQ(saved.height(), 1024);
         }},
        {"shared on both services",
         [&] {
             EXPECT_EQ(hostCount("shareFb"), 1);
             EXPECT_EQ(hostCount("shareTwitter"), 1);
             // One click for each of the two shares; leaving for the chooser makes it three above
             // the baseline.
             EXPECT_EQ(effectCount("click.mp3"), clicks + 2);
             EXPECT_NE(screen<photo_view_playarea>(), nullptr);
         }},
        {"chooser again",
         [&] {
             EXPECT_NE(screen<level_screen>(), nullptr);
             EXPECT_EQ(effectCount("click.mp3"), clicks + 3);
         }},
    };
    boot();
    const int checked =
        replayChecked(MIRAVELLE_SOURCE_DIR "/tests/photo/typical_visit.replay", checks);
    // With eight entries, a checkpoint that is never reached leaves the count below 8 and fails
    // the test, even when the checks that did run all passed.
    EXPECT_EQ(checked, int(checks.size()));
}

}  // namespace
