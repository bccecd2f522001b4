// A page fetches the asset pack while the game plays. Until a screen's pictures have come it
// does not show: the screen before it waits, taking no input, and nothing is taken for missing;
// the music starts once its file is here.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/files.h"
#include "engine/render/texture.h"
#include "screens/chooser/chooser.h"
#include "screens/front/language_popup.h"
#include "screens/front/main_menu.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

/// Assets arrive for the length of a test.
class ArrivingAssets {
public:
    ArrivingAssets() { eng::setAssetsArriving(true); }
    ~ArrivingAssets() { eng::setAssetsArriving(false); }
    ArrivingAssets(const ArrivingAssets&) = delete;
    ArrivingAssets& operator=(const ArrivingAssets&) = delete;
};

class ArrivingAssetsTest : public GameTest {
protected:
    /// A copy of the pack without `later`, which arrive()s when the test says.
    std::string packWithout(std::vector<std::string> later) {
        m_pack = dataDir() + "pack/";
        fs::copy(MIRAVELLE_TEST_ASSETS, m_pack, fs::copy_options::recursive);
        for (const std::string& file : later) fs::remove(m_pack + file);
        m_later = std::move(later);
        return m_pack;
    }
    void arrive() {
        for (const std::string& file : m_later) {
            fs::copy_file(std::string(MIRAVELLE_TEST_ASSETS) + "/" + file, m_pack + file);
        }
    }
    int playMusicCalls() {
        int calls = 0;
        for (const auto& call : audio().calls()) calls += call.what == "playMusic";
        return calls;
    }

    std::string m_pack;
    std::vector<std::string> m_later;
};

TEST_F(ArrivingAssetsTest, AScreenWaitsForThePicturesItShowsAndTheMusicForItsFile) {
    const ArrivingAssets arriving;
    std::vector<std::string> later = {"indian.mp3"};
    for (const auto& tile : level_screen::kTiles) later.emplace_back(tile.image);
    boot({.assets = packWithout(later)});
    EXPECT_EQ(playMusicCalls(), 0) << "the music waits for its file";

    advance(3.5);
    ASSERT_NE(screen<HelloWorld>(), nullptr) << "the main menu's pictures are all here";
    step("press play");
    advance(2.0);
    EXPECT_NE(screen<HelloWorld>(), nullptr) << "the chooser waits for its tiles";
    EXPECT_FALSE(engine().awaitedAssets().empty());
    step("open the language popup");
    advance(1.0);
    EXPECT_EQ(overlay<LanguageSelection>(), nullptr) << "the waiting menu takes no touch";

    arrive();
    advance(0.5);
    ASSERT_NE(screen<level_screen>(), nullptr) << "the chooser comes once its tiles are here";
    EXPECT_TRUE(engine().awaitedAssets().empty());
    EXPECT_EQ(playMusicCalls(), 1) << "and so does the music";
    for (const auto& tile : level_screen::kTiles) {
        const auto shown = imagesShowing(scene(), tile.image);
        ASSERT_FALSE(shown.empty()) << tile.image;
        EXPECT_FALSE(shown.front()->texture()->isEmpty())
            << tile.image << " was asked for ahead before it came, and is whole now";
    }
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("missing or broken"), std::string::npos) << line;
        EXPECT_EQ(line.find("cannot open"), std::string::npos) << line;
    }
}

}  // namespace
