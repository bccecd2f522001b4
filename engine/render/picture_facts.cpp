#include "engine/render/picture_facts.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

namespace {

/// Regions smaller than this many pixels are not worth a draw of their own.
constexpr long long kSmallestRegionPixels = 64 * 64;

/// Columns [x0, x1) and rows [y0, y1) of a surface, rows counted from the top.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long long area() const { return (long long)(x1 - x0) * (y1 - y0); }
};

const unsigned char* rowOf(const SDL_Surface* s, int y) {
    return static_cast<const unsigned char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
}

Rect contentRect(const TexelRect& r, int height) {
    if (r.area() <= 0) return {};
    return {float(r.x0), float(height - r.y1), float(r.x1 - r.x0), float(r.y1 - r.y0)};
}

/// The smallest rectangle of pixels with some alpha (empty when there are none).
TexelRect drawnPixels(const SDL_Surface* s) {
    TexelRect box{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y) {
        // From each end of the row to its first pixel with alpha: an opaque row costs two.
        const unsigned char* alpha = rowOf(s, y) + 3;
        int left = 0;
        while (left < s->w && alpha[4 * left] == 0) ++left;
        if (left == s->w) continue;
        int right = s->w - 1;
        while (alpha[4 * right] == 0) --right;
        box.x0 = std::min(box.x0, left), box.x1 = std::max(box.x1, right + 1);
        box.y0 = std::min(box.y0, y), box.y1 = y + 1;
    }
    return box.x1 < 0 ? TexelRect{} : box;
}

/// Blocks of kBlock x kBlock pixels (fewer at the right and bottom edges), each with the
/// least and the most alpha of its pixels: the rectangles are looked for among blocks,
/// which is sixteen times less work and loses at most a few pixels at their edges.
constexpr int kBlock = 4;

struct Blocks {
    int columns = 0, rows = 0;
    std::vector<unsigned char> least, most;
};

Blocks alphaBlocks(const SDL_Surface* s) {
    Blocks blocks;
    blocks.columns = (s->w + kBlock - 1) / kBlock;
    blocks.rows = (s->h + kBlock - 1) / kBlock;
    blocks.least.assign(std::size_t(blocks.columns) * std::size_t(blocks.rows), 255);
    blocks.most.assign(blocks.least.size(), 0);
    for (int y = 0; y < s->h; ++y) {
        const unsigned char* alpha = rowOf(s, y) + 3;
        const std::size_t first = std::size_t(y / kBlock) * std::size_t(blocks.columns);
        for (int column = 0; column < blocks.columns; ++column) {
            const int end = std::min(s->w, (column + 1) * kBlock);
            unsigned char least = blocks.least[first + std::size_t(column)];
            unsigned char most = blocks.most[first + std::size_t(column)];
            for (int x = column * kBlock; x < end; ++x) {
                least = std::min(least, alpha[4 * x]);
                most = std::max(most, alpha[4 * x]);
            }
            blocks.least[first + std::size_t(column)] = least;
            blocks.most[first + std::size_t(column)] = most;
        }
    }
    return blocks;
}

/// The largest rectangle of blocks within columns [c0, c1) and rows [r0, r1) that all pass
/// `meets`: the largest rectangle under the histogram of each row's run lengths, one pass.
template <class Meets>
TexelRect largestBlockRect(const Blocks& blocks, int c0, int r0, int c1, int r1, Meets meets) {
    const int width = c1 - c0;
    if (width <= 0 || r1 <= r0) return {};
    std::vector<int> runs(std::size_t(width) + 1, 0);  // the last stays 0 and empties the stack
    std::vector<int> stack;
    stack.reserve(std::size_t(width) + 1);
    TexelRect best;
    for (int r = r0; r < r1; ++r) {
        const std::size_t row = std::size_t(r) * std::size_t(blocks.columns) + std::size_t(c0);
        for (int i = 0; i < width; ++i) {
            runs[std::size_t(i)] = meets(row + std::size_t(i)) ? runs[std::size_t(i)] + 1 : 0;
        }
        stack.clear();
        for (int i = 0; i <= width; ++i) {
            const int run = runs[std::size_t(i)];
            while (!stack.empty() && runs[std::size_t(stack.back())] >= run) {
                const int height = runs[std::size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if ((long long)height * (i - left) > best.area()) {
                    best = {c0 + left, r + 1 - height, c0 + i, r + 1};
                }
            }
            stack.push_back(i);
        }
    }
    return best;
}

/// Blocks to pixels, held to the picture (its last blocks may be narrower).
TexelRect pixelsOf(const TexelRect& b, const SDL_Surface* s) {
    return {b.x0 * kBlock, b.y0 * kBlock, std::min(b.x1 * kBlock, s->w),
            std::min(b.y1 * kBlock, s->h)};
}

bool everyPixelEqual(const SDL_Surface* s) {
    std::uint32_t first;
    std::memcpy(&first, s->pixels, 4);
    for (int y = 0; y < s->h; ++y) {
        const unsigned char* row = rowOf(s, y);
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            if (pixel != first) return false;
        }
    }
    return true;
}

}  // namespace

PictureFacts measurePicture(const SDL_Surface* s) {
    PictureFacts facts;
    if (!s || s->w <= 0 || s->h <= 0 || s->format->format != SDL_PIXELFORMAT_RGBA32) return facts;
    const TexelRect whole{0, 0, s->w, s->h};
    TexelRect drawn = drawnPixels(s);
    if (drawn.area() <= 0) return facts;
    facts.drawn = contentRect({std::max(drawn.x0 - 1, 0), std::max(drawn.y0 - 1, 0),
                               std::min(drawn.x1 + 1, s->w), std::min(drawn.y1 + 1, s->h)},
                              s->h);
    if (everyPixelEqual(s)) {
        facts.oneColour = true;
        const auto* p = static_cast<const unsigned char*>(s->pixels);
        facts.colour = {p[0], p[1], p[2], p[3]};
    }
    const Blocks blocks = alphaBlocks(s);
    if (std::all_of(blocks.least.begin(), blocks.least.end(), [](int a) { return a == 255; })) {
        facts.opaque = true;
        facts.opaqueInterior = contentRect(whole, s->h);
        return facts;
    }
    if (facts.oneColour) return facts;
    const TexelRect inside =
        pixelsOf(largestBlockRect(blocks, 0, 0, blocks.columns, blocks.rows,
                                  [&](std::size_t i) { return blocks.least[i] == 255; }),
                 s);
    if (inside.area() >= kSmallestRegionPixels) facts.opaqueInterior = contentRect(inside, s->h);
    // The window of a frame lies among the blocks wholly inside the drawn pixels.
    const TexelRect hole = pixelsOf(
        largestBlockRect(blocks, (drawn.x0 + kBlock - 1) / kBlock, (drawn.y0 + kBlock - 1) / kBlock,
                         drawn.x1 / kBlock, drawn.y1 / kBlock,
                         [&](std::size_t i) { return blocks.most[i] == 0; }),
        s);
    if (hole.area() >= kSmallestRegionPixels && hole.area() * 4 >= drawn.area()) {
        facts.transparentHole = contentRect(hole, s->h);
    }
    return facts;
}

}  // namespace eng
