/*
 * Looks up a source and destination factor pair in a small constant table, where both numbers must
 * match.
 */
#include "engine/render/renderer.h"

namespace eng {

namespace {

// GL blend factors as particle files write them.
constexpr int kOne = 1;
constexpr int kZero = 0;
constexpr int kSrcAlpha = 770;
constexpr int kOneMinusSrcAlpha = 771;

struct GlPair {
    int source;
    int destination;
    BlendMode mode;
};

// Two rows give Additive, so (770, 1) and (1, 1) can't be told apart afterwards.
constexpr GlPair kGlPairs[] = {
    {kSrcAlpha, kOneMinusSrcAlpha, BlendMode::Alpha},
    {kOne, kOneMinusSrcAlpha, BlendMode::Premultiplied},
    {kSrcAlpha, kOne, BlendMode::Additive},
    {kOne, kOne, BlendMode::Additive},
    {kOne, kZero, BlendMode::Opaque},
};

}  // namespace

BlendMode blendModeFromGl(int source, int destination) {
    for (const GlPair& pair : kGlPairs) {
        if (pair.source == source && pair.destination == destination) return pair.mode;
    }
    // A pair without a row, such as (0, 1), falls back to Alpha with no error.
    return BlendMode::Alpha;
}

}  // namespace eng
