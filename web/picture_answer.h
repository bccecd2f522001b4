#pragma once

// What the page's picture worker (web/decoder/) sends back of a decoded picture besides its
// pixels: the facts its pixels were measured to have, as a row of numbers that a message
// carries from one program to the other, written and read here alone.

#include <array>

#include "engine/render/picture_facts.h"

namespace web {

/// A picture's facts as numbers: each rectangle as x, y, width and height, each flag as 0 or
/// 1, the colour's four channels.
inline constexpr int kFactNumbers = 4 + 1 + 4 + 4 + 1 + 4;
using FactNumbers = std::array<double, kFactNumbers>;

inline FactNumbers factsToNumbers(const eng::PictureFacts& facts) {
    FactNumbers out{};
    int at = 0;
    const auto rect = [&](const eng::Rect& r) {
        out[at++] = r.origin.x, out[at++] = r.origin.y;
        out[at++] = r.size.width, out[at++] = r.size.height;
    };
    rect(facts.drawn);
    out[at++] = facts.opaque ? 1 : 0;
    rect(facts.opaqueInterior);
    rect(facts.transparentHole);
    out[at++] = facts.oneColour ? 1 : 0;
    for (const unsigned char channel :
         {facts.colour.r, facts.colour.g, facts.colour.b, facts.colour.a}) {
        out[at++] = channel;
    }
    return out;
}

inline eng::PictureFacts factsFromNumbers(const double* in) {
    eng::PictureFacts facts;
    int at = 0;
    const auto rect = [&] {
        const eng::Rect r{float(in[at]), float(in[at + 1]), float(in[at + 2]), float(in[at + 3])};
        at += 4;
        return r;
    };
    const auto channel = [&] { return static_cast<unsigned char>(in[at++]); };
    facts.drawn = rect();
    facts.opaque = in[at++] != 0;
    facts.opaqueInterior = rect();
    facts.transparentHole = rect();
    facts.oneColour = in[at++] != 0;
    facts.colour.r = channel();
    facts.colour.g = channel();
    facts.colour.b = channel();
    facts.colour.a = channel();
    return facts;
}

}  // namespace web
