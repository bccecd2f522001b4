// Every thumbnail of the makeup and dress-up side panels shows its item large on its plate, so
// that a child sees what each one puts on. A thumbnail is a plate of one colour inside a rim,
// drawn across its body (or its whole picture), with the item on it: the item is what is
// unlike the plate and not joined to the rim.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "manifest_file.h"

namespace {

/// The thumbnail pictures the two screens name, "%d" the item 1 to 10, and the least share of
/// its plate each one's item covers. A round eye or a cheek covers two thirds of a rounded
/// plate; a star, a ring, a pair of earrings or a necklace's chain leaves more of it clear.
struct Thumbnails {
    const char* pattern;
    double leastShare;
};
const Thumbnails kThumbnails[] = {
    {"Lence %d_Penal.png", 0.6},         {"Eye Lash %d_Penal.png", 0.38},
    {"Eye Shadow %d_Penal.png", 0.38},   {"Hair %d_Penal.png", 0.33},
    {"Lip %d_Penal.png", 0.5},           {"Blusher %d_Penal.png", 0.6},
    {"Earing %d_Penal.png", 0.38},       {"neckless_panel_%d.png", 0.24},
    {"Makeup_Bindi %d_Penal.png", 0.33}, {"Makeup_Nose Ring %d_Penal.png", 0.34},
    {"Dress %d_Penal.png", 0.4},         {"Braclate %d_Penal.png", 0.35},
    {"Shoe_panel_%d.png", 0.45},
};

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

}  // namespace
