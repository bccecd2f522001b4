#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/scene/image_node.h"

/// The window rectangle in which `image`'s picture draws: its drawn part, without the wholly
/// transparent margins of its box.
inline eng::Rect pictureRect(const eng::ImageNode* image) {
    const eng::Rect drawn = image->drawnRect();
    const eng::Vec2 a = image->convertToWorldSpace({drawn.minX(), drawn.minY()});
    const eng::Vec2 b = image->convertToWorldSpace({drawn.maxX(), drawn.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

/// Taps in the visible gap between two neighbouring thumbnails of a side-panel page, one drawn
/// above the other: its middle, and where both boxes take the tested point (the window point
/// 44 higher from y 512 up), if anywhere, which a test of the boxes alone gives to both.
struct GapTaps {
    eng::Vec2 middle;
    std::optional<eng::Vec2> inBothBoxes;
};

inline GapTaps gapTaps(const eng::ImageNode* upper, const eng::ImageNode* lower) {
    const eng::Rect a = pictureRect(upper);
    const eng::Rect b = pictureRect(lower);
    EXPECT_GT(a.minY(), b.maxY()) << "the two pictures are drawn apart, one above the other";
    const float x = (std::max(a.minX(), b.minX()) + std::min(a.maxX(), b.maxX())) / 2;
    std::vector<float> both;
    for (float y = b.maxY() + 0.5f; y < a.minY() - 0.5f; y += 0.25f) {
        const eng::Vec2 tested{x, y >= 512.0f ? y + 44.0f : y};
        if (upper->boundingBox().containsPoint(tested) &&
            lower->boundingBox().containsPoint(tested))
            both.push_back(y);
    }
    GapTaps taps{{x, (a.minY() + b.maxY()) / 2}, std::nullopt};
    if (!both.empty()) taps.inBothBoxes = eng::Vec2{x, both[both.size() / 2]};
    return taps;
}
