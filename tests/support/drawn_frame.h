#pragma once

#include <cstdint>
#include <vector>

namespace eng {
class Engine;
class Node;
}  // namespace eng

/// A frame as the render view draws it: RGBA32, row 0 at the top.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

/// How far apart two pixels' colours must be for a pixel to count as drawn by a node: a faint
/// shadow or the outer rim of a soft edge is not what a player sees or aims at.
inline constexpr int kDrawnDifference = 48;

/// Draws the running scene as the render view shows it and reads the pixels back; an empty
/// frame when there is no view or scene.
Frame drawnFrame(eng::Engine& engine);

/// Whether two pixels differ by kDrawnDifference or more in a channel.
bool differs(std::uint32_t a, std::uint32_t b);

/// The pixels `node` draws in the running scene as it stands: 1 where hiding it changes
/// `reference` (a frame of the scene as it stands), 0 elsewhere; row by row.
std::vector<std::uint8_t> drawnBy(eng::Engine& engine, eng::Node* node, const Frame& reference);
