#pragma once

#include "engine/math/geometry.h"

struct SDL_Surface;

namespace eng {

/// What a picture's pixels say about drawing it, measured once as it is loaded. Rectangles
/// are in content units (one per pixel, origin at the bottom left) and empty when absent.
struct PictureFacts {
    /// The smallest rectangle holding every pixel with some alpha, one pixel wider each way:
    /// filtering spreads the edge pixels over their neighbours as the picture is drawn.
    Rect drawn;
    /// Every pixel is fully opaque: drawn at full opacity it needs no blending at all.
    bool opaque = false;
    /// The largest rectangle of fully opaque pixels, where the picture may be drawn without
    /// blending (the whole picture when it is opaque); empty when too small to matter.
    Rect opaqueInterior;
    /// The largest rectangle of fully transparent pixels inside `drawn` (the window of a
    /// frame), which drawing may leave out; empty unless it is a large part of `drawn`.
    Rect transparentHole;
    /// Every pixel is the same colour (alpha included).
    bool oneColour = false;
    Color4B colour;
};

/// Measures an RGBA32 surface (null: nothing to measure, all facts absent).
PictureFacts measurePicture(const SDL_Surface* rgba32);

}  // namespace eng
