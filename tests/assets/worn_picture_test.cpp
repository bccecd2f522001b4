// Every worn picture of the pack shows where its screen wears it. The screens are booted and
// played to each state a player stands in; each item's picture is put on its worn layer and
// drawn through the real scene: its pixels must lie inside the window, and what the princess
// shows of it must not lie under the screen's bar, buttons or panels.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/screen_registry.h"
#include "engine/scene/image_node.h"
#include "screens/dressup/dress_up_figure.h"
#include "support/drawn_frame.h"
#include "support/game_fixture.h"

namespace {

/// A worn layer: the picture it shows when the screen starts, and its items' pattern.
struct Worn {
    const char* atStart;
    const char* pattern;
};

/// A screen of the princess: the places a player stands in on it, and what she wears there.
struct WornScreen {
    std::string name;
    ScreenId start;
    /// Each place a player stands in: its name and the replay lines from the screen's start.
    std::vector<std::pair<std::string, std::string>> states;
    std::vector<Worn> worn;
    /// The pictures of the princess that are not worn layers (her body, face, background).
    std::vector<std::string> figure;
};

const std::vector<Worn> kMakeupWorn = {
    {"Eye-Ball.png", "Lence %d_Use.png"},
    {"makeupHair 4_Use.png", "makeupHair %d_Use.png"},
    {"Eye Lash 4_Use.png", "Eye Lash %d_Use.png"},
    {"Eye Shadow 1_Use.png", "Eye Shadow %d_Use.png"},
    {"Lips 1_Use.png", "Lips %d_Use.png"},
    {"Blusher 1_Use.png", "Blusher %d_Use.png"},
    {"Earing 10_Use.png", "Earing %d_Use.png"},
    {"Neckless 3_Use.png", "Neckless %d_Use.png"},
    {"Makeup_Bindi 1_Use.png", "Makeup_Bindi %d_Use.png"},
    {"Makeup_Nose Ring 1_Use.png", "Makeup_Nose Ring %d_Use.png"},
};
const std::vector<std::string> kMakeupFigure = {"makeup_I-Pad-Size.png", "Eye-White-Part.png",
                                                "makeup_Character.png"};

/// The dress-up princess's six worn layers, starting on the pictures in `atStart`.
std::vector<Worn> dressUpWorn(const std::vector<const char*>& atStart) {
    const char* patterns[] = {"Shoe %d_use.png", "Dress %d_Use.png",  "Neckless-%d_Use.png",
                              "Hair-%d_Use.png", "Earing-%d_Use.png", "Braclate %d_Use.png"};
    std::vector<Worn> worn;
    for (std::size_t i = 0; i < atStart.size(); ++i) worn.push_back({atStart[i], patterns[i]});
    return worn;
}

std::vector<std::string> dressUpFigure() {
    std::vector<std::string> figure;
    for (std::size_t i = 0; i < dress_up_figure::kFirstWorn; ++i) {
        figure.emplace_back(dress_up_figure::kPictures[i].file);
    }
    return figure;
}

std::vector<WornScreen> wornScreens() {
    const std::string next = "tap 735 315\nwait 0.1\n";
    const std::vector<Worn> dressUp =
        dressUpWorn({"Shoe 3_use.png", "Dress 4_Use.png", "Neckless-8_Use.png", "Hair-8_Use.png",
                     "Earing-4_Use.png", "Braclate 5_Use.png"});
    // Started from the chooser, the photo view dresses her in the items the chooser sets.
    const std::vector<Worn> photo =
        dressUpWorn({"Shoe 10_use.png", "Dress 4_Use.png", "Neckless-10_Use.png", "Hair-10_Use.png",
                     "Earing-10_Use.png", "Braclate 10_Use.png"});
    return {
        {"makeup",
         ScreenId::Makeup,
         {{"bar page 1", "wait 0.1"},
          {"bar page 2", "wait 0.1\n" + next},
          {"bar page 3", "wait 0.1\n" + next + next},
          {"bar page 4, side panel open",
           "wait 0.1\n" + next + next + next + "tap 150 247\nwait 1.0"}},
         kMakeupWorn,
         kMakeupFigure},
        {"dress-up",
         ScreenId::Dressup,
         {{"as it opens", "wait 1.0"}, {"side panel open", "wait 1.0\ntap 70 766\nwait 1.05"}},
         dressUp,
         dressUpFigure()},
        {"photo view", ScreenId::Photo, {{"as it opens", "wait 0.1"}}, photo, dressUpFigure()},
    };
}

std::string itemPicture(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

/// Where a picture's drawn (not fully transparent) pixels land in a frame of `width` x `height`
/// pixels when `node` shows it, and how many of them land outside the frame.
struct Landing {
    std::vector<std::uint8_t> inside;  ///< 1 where a drawn pixel lands, row by row from the top
    int outside = 0;
};

Landing landing(const eng::ImageNode& node, const std::string& file, int width, int height) {
    Landing out{std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)), 0};
    SDL_Surface* loaded = IMG_Load((std::string(MIRAVELLE_TEST_ASSETS) + "/" + file).c_str());
    if (!loaded) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const eng::Size size = node.contentSize();
    const float unitsX = size.width / float(s->w), unitsY = size.height / float(s->h);
    const eng::Affine toWorld = node.nodeToWorldTransform();
    for (int row = 0; row < s->h; ++row) {
        const auto* px = static_cast<const std::uint8_t*>(s->pixels) + row * s->pitch;
        for (int col = 0; col < s->w; ++col) {
            if (px[col * 4 + 3] == 0) continue;
            const eng::Vec2 world =
                toWorld.apply({(col + 0.5f) * unitsX, (s->h - row - 0.5f) * unitsY});
            const int x = int(std::floor(world.x * width / 768.0f));
            const int y = int(std::floor((1024.0f - world.y) * height / 1024.0f));
            if (x < 0 || y < 0 || x >= width || y >= height) {
                ++out.outside;
            } else {
                out.inside[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
            }
        }
    }
    SDL_FreeSurface(s);
    return out;
}

/// Pixels where two frames differ as a player sees it.
std::vector<std::uint8_t> changed(const Frame& a, const Frame& b) {
    std::vector<std::uint8_t> out(a.pixels.size());
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        out[i] = differs(a.pixels[i], b.pixels[i]);
    }
    return out;
}

class WornPictures : public GameTest, public ::testing::WithParamInterface<WornScreen> {
protected:
    /// Starts the screen afresh and plays `route`; finds the princess's nodes.
    void reach(const std::string& route) {
        engine().replaceScene(sceneFor(GetParam().start));
        frame();
        replay(route);
        m_figure.clear();
        m_layers.clear();
        m_interface.clear();
        eng::Node* screen = scene()->children().front().get();
        for (const std::string& picture : GetParam().figure) {
            for (eng::ImageNode* node : imagesShowing(screen, picture)) m_figure.insert(node);
        }
        for (const Worn& w : GetParam().worn) {
            const std::vector<eng::ImageNode*> found = imagesShowing(screen, w.atStart);
            ASSERT_EQ(found.size(), 1u) << w.atStart;
            m_layers.push_back(found.front());
            m_figure.insert(found.front());
        }
        for (const auto& child : screen->children()) {
            if (!m_figure.count(child.get()) && child->isVisible()) {
                m_interface.push_back(child.get());
            }
        }
    }
    /// Shows or hides the screen's bar, buttons, panels and overlays: all but the princess.
    void showInterface(bool shown) {
        for (eng::Node* node : m_interface) node->setVisible(shown);
    }
    void showLayers(bool shown) {
        for (eng::ImageNode* layer : m_layers) layer->setVisible(shown);
    }
    /// Where the screen's controls draw over the princess, in either of two outfits (as she
    /// starts and without her worn layers), so that no control hides by matching her colours.
    std::vector<std::uint8_t> interfaceMask() {
        std::vector<std::uint8_t> mask;
        for (bool dressed : {true, false}) {
            showLayers(dressed);
            const Frame all = drawnFrame(engine());
            showInterface(false);
            const std::vector<std::uint8_t> drawn = changed(all, drawnFrame(engine()));
            showInterface(true);
            if (mask.empty()) mask.resize(drawn.size());
            for (std::size_t i = 0; i < drawn.size(); ++i) mask[i] |= drawn[i];
        }
        showLayers(true);
        return mask;
    }

    std::set<eng::Node*> m_figure;
    std::vector<eng::ImageNode*> m_layers;
    std::vector<eng::Node*> m_interface;
};

TEST_P(WornPictures, EveryItemShowsInsideTheWindowAndClearOfTheControls) {
    const WornScreen& screen = GetParam();
    boot();
    std::vector<std::vector<std::uint8_t>> covers;
    for (const auto& [name, route] : screen.states) {
        reach(route);
        covers.push_back(interfaceMask());
        ASSERT_FALSE(covers.back().empty()) << "the frame could not be read";
    }

    // The princess alone, each item on in turn.
    reach(screen.states.front().second);
    showInterface(false);
    for (std::size_t c = 0; c < m_layers.size(); ++c) {
        eng::ImageNode* layer = m_layers[c];
        layer->setVisible(false);
        const Frame without = drawnFrame(engine());
        layer->setVisible(true);
        for (int n = 1; n <= 10; ++n) {
            const std::string picture = itemPicture(screen.worn[c].pattern, n);
            SCOPED_TRACE(screen.name + ": " + picture);
            layer->setTexture(picture);
            const Landing lands = landing(*layer, picture, without.width, without.height);
            EXPECT_EQ(lands.outside, 0) << "pixels drawn outside the window";
            const std::vector<std::uint8_t> shown = changed(drawnFrame(engine()), without);
            int drawn = 0, shows = 0;
            std::vector<int> covered(covers.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (!lands.inside[i]) continue;
                ++drawn;
                if (!shown[i]) continue;
                ++shows;
                for (std::size_t s = 0; s < covers.size(); ++s) covered[s] += covers[s][i];
            }
            // Worn layers lie over and under one another, and soft edges fade into the skin:
            // a choice the player can see shows at least a fifth of what it draws.
            EXPECT_GE(shows * 5, drawn) << "she shows " << shows << " of its " << drawn
                                        << " pixels: the choice can hardly be seen";
            for (std::size_t s = 0; s < covers.size(); ++s) {
                EXPECT_LE(covered[s], shows / 50)
                    << screen.states[s].first << ": " << covered[s] << " of the " << shows
                    << " pixels she shows of it lie under the screen's controls";
            }
        }
        layer->setTexture(screen.worn[c].atStart);
    }
}

void PrintTo(const WornScreen& screen, std::ostream* out) {
    *out << screen.name;
}

std::string screenName(const ::testing::TestParamInfo<WornScreen>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, WornPictures, ::testing::ValuesIn(wornScreens()), screenName);

}  // namespace
