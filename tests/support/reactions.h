#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "engine/platform/device.h"

/// One of the three reactions that follow an item choice in the makeup and the dress-up.
struct ExpectedReaction {
    const char* line;
    const char* sound;
    const char* particle;
};

/// Runs `choose` once for each of the three reactions, with the random source seeded so that
/// the next draw, the choice's own, picks that reaction.
inline void forEachReaction(const std::function<void(const ExpectedReaction&)>& choose) {
    static constexpr std::array<ExpectedReaction, 3> kReactions{{
        {"case1", "pretty.mp3", "like.plist"},
        {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
        {"case3", "Perfect.mp3", "dress.plist"},
    }};
    std::array<bool, 3> seen{};
    for (std::uint64_t seed = 1; seed < 64 && !(seen[0] && seen[1] && seen[2]); ++seed) {
        eng::Random::seed(seed);
        const std::uint32_t drawn = eng::Random::next() % 3;
        if (seen[drawn]) continue;
        seen[drawn] = true;
        SCOPED_TRACE(kReactions[drawn].line);
        eng::Random::seed(seed);
        choose(kReactions[drawn]);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "a seed for each reaction";
}
