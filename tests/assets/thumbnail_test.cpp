// Every thumbnail of the makeup and dress-up side panels shows its item large on its plate, so
// that a child sees what each one puts on. A thumbnail is a plate of one colour inside a rim,
// drawn across its body (or its whole picture), with the item on it: the item is what is
// unlike the plate and not joined to the rim. Each item of a category is drawn about as large
// as the largest, on every screen that shows it.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/screen_table.h"
#include "manifest_file.h"
#include "screens/dressup/dress_up.h"
#include "screens/makeup/makeup_screen.h"

namespace {

/// The thumbnail pictures the two screens name, "%d" the item 1 to 10, and the least share of
/// its plate each one's item covers. A round eye or a cheek covers two thirds of a rounded
/// plate; a star, a ring, a pair of earrings or a necklace's chain leaves more of it clear.
struct Thumbnails {
    const char* pattern;
    double leastShare;
};
const Thumbnails kThumbnails[] = {
    {"Lence %d_Penal.png", 0.65},        {"Eye Lash %d_Penal.png", 0.39},
    {"Eye Shadow %d_Penal.png", 0.41},   {"Hair %d_Penal.png", 0.33},
    {"Lip %d_Penal.png", 0.6},           {"Blusher %d_Penal.png", 0.67},
    {"Earing %d_Penal.png", 0.41},       {"neckless_panel_%d.png", 0.25},
    {"Makeup_Bindi %d_Penal.png", 0.36}, {"Makeup_Nose Ring %d_Penal.png", 0.36},
    {"Dress %d_Penal.png", 0.44},        {"Braclate %d_Penal.png", 0.38},
    {"Shoe_panel_%d.png", 0.49},
};

/// The least drawn size of a category's items on a screen: the longer side of an item's box in
/// design units, as the player sees it (its height squeezed with the screen). The dress-up's
/// earrings are the makeup's pictures at 0.6, as large as the makeup's panel takes them at 1.
struct LeastDrawn {
    ScreenId screen;
    const char* pattern;
    float longerSide;
};
const LeastDrawn kLeastDrawn[] = {
    {ScreenId::Makeup, "Lence %d_Penal.png", 88},
    {ScreenId::Makeup, "Eye Lash %d_Penal.png", 94},
    {ScreenId::Makeup, "Eye Shadow %d_Penal.png", 95},
    {ScreenId::Makeup, "Hair %d_Penal.png", 68},
    {ScreenId::Makeup, "Lip %d_Penal.png", 89},
    {ScreenId::Makeup, "Blusher %d_Penal.png", 93},
    {ScreenId::Makeup, "Earing %d_Penal.png", 73},
    {ScreenId::Makeup, "neckless_panel_%d.png", 81},
    {ScreenId::Makeup, "Makeup_Bindi %d_Penal.png", 62},
    {ScreenId::Makeup, "Makeup_Nose Ring %d_Penal.png", 70},
    {ScreenId::Dressup, "Hair %d_Penal.png", 70},
    {ScreenId::Dressup, "Dress %d_Penal.png", 85},
    {ScreenId::Dressup, "Earing %d_Penal.png", 45},
    {ScreenId::Dressup, "neckless_panel_%d.png", 97},
    {ScreenId::Dressup, "Braclate %d_Penal.png", 98},
    {ScreenId::Dressup, "Shoe_panel_%d.png", 95},
};
/// How near each item comes to the largest of its category, in the side its shape fills its
/// plate in (a tall gown its height, a wide bracelet its width).
constexpr double kEvenShare = 0.9;

/// A box of pixels, edges included.
struct PixelBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    int width() const { return empty() ? 0 : x1 - x0 + 1; }
    int height() const { return empty() ? 0 : y1 - y0 + 1; }
    long area() const { return long(width()) * height(); }
};

/// What a thumbnail shows: the inside of its plate and the item on it.
struct Plate {
    PixelBox inside;  ///< where the plate's own colour shows
    PixelBox item;    ///< what is unlike the plate and enclosed by it
    long platePixels = 0;
    long itemPixels = 0;
};

Plate plateOf(const assets::Entry& e) {
    SDL_Surface* loaded = IMG_Load((std::string(MIRAVELLE_TEST_ASSETS) + "/" + e.file).c_str());
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int bx = 0, by = 0, bw = s->w, bh = s->h;
    std::sscanf(e.option("body").c_str(), "%d,%d,%d,%d", &bx, &by, &bw, &bh);
    auto at = [&](int x, int y) {
        return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    };
    // The plate's colour: the one most of the body's solid pixels share.
    std::map<std::uint32_t, int> counts;
    for (int y = by; y < by + bh; ++y) {
        for (int x = bx; x < bx + bw; ++x) {
            const Uint8* p = at(x, y);
            if (p[3] == 255) ++counts[std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]];
        }
    }
    std::uint32_t colour = 0;
    int most = 0;
    for (const auto& [c, n] : counts) {
        if (n > most) colour = c, most = n;
    }
    // How far a pixel is from the plate's colour, as a player tells colours apart.
    auto likePlate = [&](int x, int y) {
        const Uint8* p = at(x, y);
        const int rgb[3] = {int(colour >> 16), int(colour >> 8 & 0xff), int(colour & 0xff)};
        if (p[3] < 255) return false;
        for (int k = 0; k < 3; ++k) {
            if (std::abs(p[k] - rgb[k]) >= 48) return false;
        }
        return true;
    };
    // The rim and all outside it: what the picture's edge reaches without crossing the plate.
    std::vector<std::uint8_t> outside(std::size_t(s->w) * std::size_t(s->h));
    std::vector<std::pair<int, int>> todo;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            if (x == 0 || y == 0 || x == s->w - 1 || y == s->h - 1) todo.push_back({x, y});
        }
    }
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        std::uint8_t& seen = outside[std::size_t(y) * std::size_t(s->w) + std::size_t(x)];
        if (seen || likePlate(x, y)) continue;
        seen = 1;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < s->w && ny < s->h) todo.push_back({nx, ny});
        }
    }
    Plate plate;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            if (likePlate(x, y)) {
                plate.inside.add(x, y);
                ++plate.platePixels;
            } else if (!outside[std::size_t(y) * std::size_t(s->w) + std::size_t(x)]) {
                plate.item.add(x, y);
                ++plate.itemPixels;
            }
        }
    }
    SDL_FreeSurface(s);
    return plate;
}

// Each item spans most of its plate, and covers a good share of it, not only with thin strokes
// across it: lashes, shadow and hair are shown on the princess's eye or face, a necklace by its
// pendant, thin parts drawn bold. Light items stand on a plate they stand out from.
TEST(Thumbnails, EachItemSpansAndCoversItsPlate) {
    for (const Thumbnails& t : kThumbnails) {
        for (int n = 1; n <= 10; ++n) {
            char file[96];
            std::snprintf(file, sizeof file, t.pattern, n);
            SCOPED_TRACE(file);
            const assets::Entry* e = assets_test::entryFor(file);
            ASSERT_NE(e, nullptr);
            const Plate plate = plateOf(*e);
            if (plate.inside.empty() || plate.item.empty()) {
                ADD_FAILURE() << (plate.inside.empty() ? "no plate" : "nothing on the plate");
                continue;
            }
            EXPECT_GE(plate.item.area() * 2, plate.inside.area())
                << "the item takes " << plate.item.width() << " x " << plate.item.height()
                << " of a plate " << plate.inside.width() << " x " << plate.inside.height();
            const double share =
                double(plate.itemPixels) / double(plate.itemPixels + plate.platePixels);
            EXPECT_GE(share, t.leastShare) << "the item covers so much of its plate";
        }
    }
}

/// The panel part of every category of the two side panels, with the screen that shows it.
std::vector<std::pair<ScreenId, const side_panel::Category*>> sidePanelCategories() {
    std::vector<std::pair<ScreenId, const side_panel::Category*>> out;
    for (const Makeup_screen_playarea::Category& c : Makeup_screen_playarea::categories())
        out.push_back({ScreenId::Makeup, &c.panel});
    for (Dressup_playarea::Category c : Dressup_playarea::kCategories)
        out.push_back({ScreenId::Dressup, &Dressup_playarea::row(c).panel});
    return out;
}

// The largest item of a category sets how large the others are drawn: each fills its plate in
// the side its shape binds about as fully, and none is drawn smaller than the category's floor,
// at the scale and squeeze of each screen that shows it.
TEST(Thumbnails, EachItemIsDrawnAsLargeAsTheLargestOfItsCategory) {
    const auto categories = sidePanelCategories();
    EXPECT_EQ(categories.size(), std::size(kLeastDrawn)) << "every category has its floor";
    for (const auto& [screen, category] : categories) {
        const std::string pattern = category->thumbnailPattern;
        const auto* least = std::find_if(
            std::begin(kLeastDrawn), std::end(kLeastDrawn),
            [&](const LeastDrawn& l) { return l.screen == screen && l.pattern == pattern; });
        ASSERT_NE(least, std::end(kLeastDrawn)) << pattern << " has no floor";
        const float squeeze = gameScreens()[static_cast<std::size_t>(screen)].squeeze;
        const float scale = category->thumbnailScale;
        std::vector<std::pair<float, float>> drawn;  // width and height in design units
        float widest = 0, tallest = 0;
        for (int n = 1; n <= 10; ++n) {
            char file[96];
            std::snprintf(file, sizeof file, pattern.c_str(), n);
            const assets::Entry* e = assets_test::entryFor(file);
            ASSERT_NE(e, nullptr) << file;
            const Plate plate = plateOf(*e);
            drawn.push_back(
                {float(plate.item.width()) * scale, float(plate.item.height()) * scale * squeeze});
            widest = std::max(widest, drawn.back().first);
            tallest = std::max(tallest, drawn.back().second);
        }
        for (int n = 1; n <= 10; ++n) {
            const auto [w, h] = drawn[std::size_t(n - 1)];
            SCOPED_TRACE(pattern + " " + std::to_string(n) +
                         (screen == ScreenId::Makeup ? " in the makeup" : " in the dress-up"));
            EXPECT_GE(std::max(w / widest, h / tallest), kEvenShare)
                << "drawn " << w << " x " << h << " beside the category's widest " << widest
                << " and tallest " << tallest;
            EXPECT_GE(std::max(w, h), least->longerSide) << "drawn " << w << " x " << h;
        }
    }
}

}  // namespace
