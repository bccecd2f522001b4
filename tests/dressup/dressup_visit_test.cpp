/*
 * Replays a recorded visit from the chooser through the dress-up to the photo view and looks at
 * the game at each expectation in the recording. The text of an expectation is the key into a map
 * of checks, so the replay file and the map must use the same wording. The checks follow one
 * outfit from its defaults, through three changes, to what the next screen receives and shows.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dressup_fixture.h"
#include "screens/photo/photo_view.h"

namespace {

TEST_F(DressupTest, VisitFromTheChooserToThePhotoViewWithADressHairAndShoes) {
    // The screen is looked up afresh on each call. A failed ASSERT_NE leaves only this lambda, so
    // the calling check carries on with its own expectations.
    auto expectWearing = [&](int dress, int hair, int shoes) {
        auto* d = screen<Dressup_playarea>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->wornLayer(Category::Dress)->textureName(),
                  wornPicture(Category::Dress, dress));
        EXPECT_EQ(d->wornLayer(Category::Hair)->textureName(), wornPicture(Category::Hair, hair));
        EXPECT_EQ(d->wornLayer(Category::Shoes)->textureName(),
                  wornPicture(Category::Shoes, shoes));
    };
    const std::map<std::string, std::function<void()>> checks{
        {"dress-up in its default outfit", [&] { expectWearing(4, 8, 3); }},
        {"dress 3, hair 2 and shoes 1 worn",
         [&] {
             expectWearing(3, 2, 1);
             // Going from 4, 8, 3 to 3, 2, 1 changes three items, so a repeated or missing
             // reaction shows here even if the final outfit is right.
             EXPECT_EQ(reactionCount(), 3);
             EXPECT_EQ(effectCount("texture_change.mp3"), 3);
         }},
        {"photo view with the outfit handed over",
         [&] {
             EXPECT_EQ(runningScreenId(), ScreenId::Photo);
             EXPECT_EQ(handOffLines(),
                       (std::vector<std::string>{"dress for photoview=3", "hair for photoview=2",
                                                 "shoes for photoview=1"}));
             // Dress 3 and hair 2 come first and shoes 1 last; the three 10s between them have no
             // hand-off line above.
             EXPECT_EQ(handOff(), (std::vector<int>{3, 2, 10, 10, 10, 1}));
             EXPECT_EQ(effectCount("well_done.mp3"), 1);
             // The photo view wears the outfit as the dress-up showed it: what was chosen, and
             // the dress-up's own item where nothing was.
             auto* photo = screen<photo_view_playarea>();
             ASSERT_NE(photo, nullptr);
             using Worn = photo_view_playarea::Worn;
             // Texture names are compared exactly, including their uneven case, hyphens and
             // spelling.
             EXPECT_EQ(photo->worn(Worn::Dress)->textureName(), "Dress 3_Use.png");
             EXPECT_EQ(photo->worn(Worn::Hair)->textureName(), "Hair-2_Use.png");
             EXPECT_EQ(photo->worn(Worn::Shoes)->textureName(), "Shoe 1_use.png");
             EXPECT_EQ(photo->worn(Worn::Earring)->textureName(), "Earing-4_Use.png");
         }},
    };
    boot();
    const int checked = replayChecked(MIRAVELLE_SOURCE_DIR "/tests/dressup/dressup_visit.replay",
                                      [&](const std::string& expectation) {
                                          auto check = checks.find(expectation);
                                          // Stops an unknown expectation from dereferencing the
                                          // end iterator.
                                          ASSERT_NE(check, checks.end())
                                              << "a check for every expectation";
                                          check->second();
                                      });
    // Without this count, a replay that met no expectations would pass with nothing checked.
    EXPECT_EQ(checked, 3);
}

}  // namespace
