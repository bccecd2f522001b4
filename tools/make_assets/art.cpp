/*
 * Draws the pictures that manifest entries describe. drawPicture makes a canvas of the entry's
 * size and hands it to drawInto, which looks the entry's shape name up in one table and runs the
 * drawer found there; the drawer paints from the entry's colour, label and options. The parts of a
 * character take their positions from a shared Rig, so layers drawn on separate canvases line up
 * when stacked. Thumbnails and the menu princess find other entries through the context and draw
 * them again, so a change to a worn picture reaches them too. Lettering picks, opens and keeps the
 * fonts for the labels.
 */
#include "tools/make_assets/art.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdio>
#include <mutex>

#include "tools/make_assets/host_words.h"
#include "tools/make_assets/number_words.h"

namespace assets {

namespace {

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------------------------------------
// Palette and small helpers

const Rgba kWhite = rgb(0xffffff);
const Rgba kPlum = rgb(0x6a2c55);
const Rgba kSkin = rgb(0xfcd7c2);
const Rgba kSkinShade = rgb(0xf1b9a3);
const Rgba kGold = rgb(0xffc93c);
const Rgba kPink = rgb(0xf48fb1);
const Rgba kHotPink = rgb(0xec407a);
const Rgba kLilac = rgb(0xc99be0);
const Rgba kTeal = rgb(0x2bb3a6);

// Shorthand for the many offsets below. In layer units y grows upwards, so a negative y is lower
// on the picture: shadows fall by a negative y and highlights sit at a positive one.
V2 v(float x, float y) {
    return {x, y};
}

/// Outline width in pixels that stays readable in miniatures.
float outlinePx(const Canvas& c, float px) {
    // The width follows the canvas scale only between 0.45 and 1: at 0.2 pixels per unit a 3 px
    // line is still 1.35 px wide instead of 0.6, and on an enlarged canvas it stays 3 px.
    return px * std::clamp(c.pixelsPerUnit(), 0.45f, 1.0f);
}

// The flat way to paint a part: one colour and a rim of the same colour darkened by half. It suits
// small gems and pendants, where a gradient would hardly show.
void blob(Canvas& c, const Shape& s, Rgba col, float px = 3.0f) {
    c.fillOutlined(s, solid(col), darker(col, 0.5f), outlinePx(c, px));
}

// The rounded look of most parts: the gradient spans the shape's own bounds, lighter at the top
// (y1) and darker at the bottom, so it adapts to any size without further settings.
void shaded(Canvas& c, const Shape& s, Rgba col, float px = 3.0f) {
    Box b = s.bounds;
    c.fillOutlined(s, vertical(lighter(col, 0.35f), darker(col, 0.12f), b.y1, b.y0),
                   darker(col, 0.5f), outlinePx(c, px));
}

// The highlight is a plain translucent ellipse that is not cut to the shape under it, so the
// caller has to choose a centre and radii that stay inside that shape.
void gloss(Canvas& c, V2 centre, float rx, float ry, float alpha = 0.45f) {
    c.fill(ellipse(centre, rx, ry), withAlpha(kWhite, alpha));
}

/// A tiny deterministic random source for sprinkled decorations.
struct Dice {
    // The generator's whole state. The same seed gives the same decoration on each run, and each
    // call to next moves it on, so adding or removing one call in a loop changes all the positions
    // drawn after it.
    unsigned s;
    float next() {
        // The multiplication is meant to overflow: unsigned arithmetic wraps, which keeps the
        // sequence defined and the same everywhere.
        s = s * 1664525u + 1013904223u;
        // Takes the middle bits, since the low bits of such a generator repeat after a short run.
        // The result lies from 0 to 1, both ends included.
        return ((s >> 8) & 0xffff) / 65535.0f;
    }
};

// A missing, zero or negative item becomes 1, so the drawers can take n % 3 and the like for their
// variants without meeting a negative remainder.
int itemOf(const Entry& e) {
    return std::max(1, static_cast<int>(e.number("item", 1)));
}

// ---------------------------------------------------------------------------------------------
// The three faces the screens build (positions in the screens' own layer units)

struct Rig {
    // The centre of the head's ellipse, whose half-axes are rx and ry; most other parts are placed
    // as fractions of these two.
    V2 face;
    float rx, ry;
    // L is the eye with the smaller x, on the left of the picture.
    V2 eyeL, eyeR;
    // eyeRx and eyeRy are the half-axes of the eye's opening, and iris is a radius.
    float eyeRx, eyeRy, iris;
    V2 lips;
    // A scale for the mouth, not its full width: the lips reach about 0.74 of it to each side, so
    // 46 gives a mouth about 68 units wide.
    float lipsW;
    // The full width of the neck; the box calls below halve it.
    float neckW;
};

// The whites, irises, lashes, shadow and eye holes all read these same numbers. Moving an eye here
// moves all of them together, whereas a position written into one drawer would pull the layers
// apart.
const Rig kSpaRig{{370, 650},         222, 245, {274.18f, 704.68f}, {466.86f, 705.68f}, 46, 27, 22,
                  {374.02f, 553.93f}, 58,  120};
const Rig kMakeupRig{{362, 648}, 178, 222, {292, 675}, {432, 675}, 38, 22, 18, {367, 525}, 46, 96};
const Rig kDressRig{{397, 903},    54, 64, {373.02f, 918.33f}, {418.94f, 918.33f}, 12, 8, 7.5f,
                    {397, 879.4f}, 14, 26};

// Any rig name other than "spa" and "makeup", and a missing one, gives the dress-up figure.
const Rig& rigOf(const Entry& e) {
    std::string r = e.option("rig", "dress");
    if (r == "spa") return kSpaRig;
    if (r == "makeup") return kMakeupRig;
    return kDressRig;
}

// The head's width against the makeup face, for parts whose sizes were set on that face: the spa
// rig gives 222 / 178, about 1.25, so its shoulders come out a quarter larger.
float unit(const Rig& r) {
    return r.rx / 178.0f;
}  // 1 on the makeup face

// ---------------------------------------------------------------------------------------------
// Icons: white glyphs for buttons and tiles, `s` is the glyph size in layer units

void icon(Canvas& c, const std::string& name, V2 p, float s, Rgba col) {
    // All offsets below are fractions of half the glyph, so a glyph lies roughly within -h to h
    // round p and scales as a whole with s.
    float h = s / 2;
    // Fills in the caller's colour. The few parts with a fixed colour, such as the palette's dots,
    // call c.fill directly.
    auto F = [&](const Shape& sh) { c.fill(sh, col); };
    if (name == "play" || name == "next") {
        F(polygon({p + v(-h * 0.6f, -h * 0.8f), p + v(h * 0.9f, 0), p + v(-h * 0.6f, h * 0.8f)}));
    } else if (name == "prev") {
        F(polygon({p + v(h * 0.6f, -h * 0.8f), p + v(h * 0.6f, h * 0.8f), p + v(-h * 0.9f, 0)}));
    } else if (name == "video") {
        F(roundBox(p + v(-h * 0.2f, 0), h * 0.6f, h * 0.45f, h * 0.12f));
        F(polygon({p + v(h * 0.4f, 0), p + v(h * 0.95f, h * 0.4f), p + v(h * 0.95f, -h * 0.4f)}));
    } else if (name == "globe") {
        // The ring is the outline and the narrow ellipse a meridian; the three bars are the
        // parallels. The outer two are 0.65h long to each side because the circle is only about
        // 0.69h wide at that height.
        c.fill(ring(circle(p, h * 0.8f), h * 0.16f), col);
        c.fill(ring(ellipse(p, h * 0.35f, h * 0.8f), h * 0.12f), col);
        F(roundBox(p, h * 0.8f, h * 0.06f, 1));
        F(roundBox(p + v(0, h * 0.4f), h * 0.65f, h * 0.05f, 1));
        F(roundBox(p + v(0, -h * 0.4f), h * 0.65f, h * 0.05f, 1));
    } else if (name == "info") {
        F(circle(p + v(0, h * 0.55f), h * 0.15f));
        F(roundBox(p + v(0, -h * 0.15f), h * 0.13f, h * 0.45f, h * 0.08f));
    } else if (name == "star") {
        F(star(p, h * 0.95f, h * 0.42f, 5));
    } else if (name == "heart") {
        F(heart(p, s * 0.8f));
    } else if (name == "sound_on" || name == "sound_off") {
        F(roundBox(p + v(-h * 0.55f, 0), h * 0.18f, h * 0.25f, 1));
        F(polygon({p + v(-h * 0.45f, h * 0.25f), p + v(-h * 0.05f, h * 0.65f),
                   p + v(-h * 0.05f, -h * 0.65f), p + v(-h * 0.45f, -h * 0.25f)}));
        if (name == "sound_on") {
            for (float r : {0.35f, 0.65f}) {
                // The box covers only what lies to the right of p, so of each full ring just the
                // right-hand arc is left as a sound wave.
                c.fill(intersect(ring(circle(p + v(-h * 0.05f, 0), h * r), h * 0.1f),
                                 roundBox(p + v(h * 0.6f, 0), h * 0.6f, h, 0)),
                       col);
            }
        } else {
            F(capsule(p + v(h * 0.2f, h * 0.3f), p + v(h * 0.8f, -h * 0.3f), h * 0.09f));
            F(capsule(p + v(h * 0.2f, -h * 0.3f), p + v(h * 0.8f, h * 0.3f), h * 0.09f));
        }
    } else if (name == "share") {
        // One point on the left and two on the right; the lines go first and the discs then cover
        // their ends.
        V2 a = p + v(-h * 0.55f, 0), b = p + v(h * 0.5f, h * 0.5f), d = p + v(h * 0.5f, -h * 0.5f);
        F(capsule(a, b, h * 0.08f));
        F(capsule(a, d, h * 0.08f));
        for (V2 q : {a, b, d}) F(circle(q, h * 0.24f));
    } else if (name == "more") {
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column and i / 2 the row, so 0 to 3 run lower left, lower right,
            // upper left, upper right.
            F(roundBox(p + v((i % 2 ? 1 : -1) * h * 0.42f, (i / 2 ? 1 : -1) * h * 0.42f), h * 0.3f,
                       h * 0.3f, h * 0.1f));
        }
    } else if (name == "gear") {
        Shape g = circle(p, h * 0.62f);
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4;
            // Eight teeth, 45 degrees apart, are joined to the disc before anything is filled, so
            // the gear comes out as one shape without seams.
            g = unite(g, roundBox(p + v(std::cos(a) * h * 0.7f, std::sin(a) * h * 0.7f), h * 0.17f,
                                  h * 0.17f, h * 0.05f));
        }
        // The hole is cut last, from the finished union, and shows whatever lies behind the glyph.
        F(subtract(g, circle(p, h * 0.28f)));
    } else if (name == "menu") {
        for (int i = -1; i <= 1; ++i)
            F(roundBox(p + v(0, i * h * 0.5f), h * 0.75f, h * 0.13f, h * 0.1f));
    } else if (name == "home") {
        F(polygon({p + v(-h * 0.9f, h * 0.05f), p + v(0, h * 0.85f), p + v(h * 0.9f, h * 0.05f)}));
        // The wall and the door both end at -0.8h, so the door is open at the floor instead of
        // being a window in the wall.
        F(subtract(roundBox(p + v(0, -h * 0.35f), h * 0.6f, h * 0.45f, h * 0.05f),
                   roundBox(p + v(0, -h * 0.5f), h * 0.18f, h * 0.3f, h * 0.05f)));
    } else if (name == "close") {
        F(capsule(p + v(-h * 0.6f, -h * 0.6f), p + v(h * 0.6f, h * 0.6f), h * 0.16f));
        F(capsule(p + v(-h * 0.6f, h * 0.6f), p + v(h * 0.6f, -h * 0.6f), h * 0.16f));
    } else if (name == "camera") {
        // The hole in the body is larger than the disc filled next (0.38h against 0.24h), which
        // leaves a clear ring round the lens.
        F(subtract(roundBox(p + v(0, -h * 0.1f), h * 0.9f, h * 0.6f, h * 0.15f),
                   circle(p + v(0, -h * 0.1f), h * 0.38f)));
        F(circle(p + v(0, -h * 0.1f), h * 0.24f));
        F(roundBox(p + v(-h * 0.2f, h * 0.55f), h * 0.3f, h * 0.15f, h * 0.05f));
    } else if (name == "picture") {
        c.fill(ring(roundBox(p, h * 0.85f, h * 0.65f, h * 0.1f), h * 0.14f), col);
        F(polygon({p + v(-h * 0.7f, -h * 0.5f), p + v(-h * 0.2f, h * 0.15f),
                   p + v(h * 0.1f, -h * 0.2f), p + v(h * 0.35f, h * 0.05f),
                   p + v(h * 0.7f, -h * 0.5f)}));
        F(circle(p + v(h * 0.4f, h * 0.35f), h * 0.13f));
    } else if (name == "fb") {
        F(subtract(roundBox(p + v(h * 0.1f, 0), h * 0.22f, h * 0.8f, h * 0.2f),
                   roundBox(p + v(h * 0.5f, h * 0.8f), h * 0.15f, h * 0.2f, 0)));
        F(roundBox(p + v(h * 0.1f, h * 0.1f), h * 0.45f, h * 0.12f, h * 0.05f));
        F(intersect(ring(circle(p + v(h * 0.55f, h * 0.5f), h * 0.45f), h * 0.22f),
                    roundBox(p + v(h * 0.55f, h * 0.8f), h * 0.4f, h * 0.25f, 0)));
    } else if (name == "bird") {
        F(unite(ellipse(p + v(-h * 0.1f, -h * 0.05f), h * 0.6f, h * 0.42f),
                circle(p + v(h * 0.35f, h * 0.3f), h * 0.3f)));
        F(polygon(
            {p + v(h * 0.55f, h * 0.4f), p + v(h * 0.95f, h * 0.3f), p + v(h * 0.6f, h * 0.15f)}));
        F(polygon({p + v(-h * 0.5f, 0), p + v(-h * 0.95f, h * 0.5f), p + v(-h * 0.2f, h * 0.25f)}));
    } else if (name == "eye") {
        F(subtract(ellipse(p, h * 0.9f, h * 0.5f), circle(p, h * 0.3f)));
        F(circle(p, h * 0.17f));
    } else if (name == "lash") {
        // The box starts at -0.2h, the height of the ellipse's centre, so exactly the upper half
        // of the ring is kept as the lid.
        c.fill(intersect(ring(ellipse(p + v(0, -h * 0.2f), h * 0.8f, h * 0.5f), h * 0.16f),
                         roundBox(p + v(0, h * 0.3f), h, h * 0.5f, 0)),
               col);
        for (int i = -2; i <= 2; ++i) {
            // Five lashes fan out round straight up (pi / 2), 0.35 radians or about 20 degrees
            // apart, each starting on the lid's ellipse.
            float a = kPi / 2 + i * 0.35f;
            V2 base = p + v(std::cos(a) * h * 0.8f, -h * 0.2f + std::sin(a) * h * 0.5f);
            F(capsule(base, base + v(std::cos(a) * h * 0.35f, std::sin(a) * h * 0.35f), h * 0.07f));
        }
    } else if (name == "palette") {
        F(subtract(ellipse(p, h * 0.9f, h * 0.7f), circle(p + v(h * 0.35f, -h * 0.3f), h * 0.16f)));
        // The dots keep their own colours whatever colour the glyph is drawn in.
        Rgba dots[] = {kHotPink, kTeal, kGold, kLilac};
        for (int i = 0; i < 4; ++i) {
            float a = kPi * (0.6f + i * 0.4f);
            c.fill(circle(p + v(std::cos(a) * h * 0.5f, std::sin(a) * h * 0.38f), h * 0.16f),
                   dots[i]);
        }
    } else if (name == "comb") {
        F(roundBox(p + v(0, h * 0.35f), h * 0.9f, h * 0.22f, h * 0.1f));
        for (int i = 0; i < 8; ++i) {
            // Eight teeth in steps of 0.223h from -0.78h end at +0.78h, evenly under the back of
            // the comb.
            F(roundBox(p + v(-h * 0.78f + i * h * 0.223f, -h * 0.15f), h * 0.06f, h * 0.4f,
                       h * 0.05f));
        }
    } else if (name == "lipstick") {
        F(roundBox(p + v(0, -h * 0.45f), h * 0.32f, h * 0.4f, h * 0.06f));
        F(roundBox(p + v(0, -h * 0.02f), h * 0.24f, h * 0.12f, h * 0.04f));
        F(polygon({p + v(-h * 0.2f, h * 0.1f), p + v(h * 0.2f, h * 0.1f), p + v(h * 0.2f, h * 0.7f),
                   p + v(-h * 0.2f, h * 0.9f)}));
    } else if (name == "brush") {
        F(capsule(p + v(-h * 0.7f, -h * 0.7f), p + v(h * 0.1f, h * 0.1f), h * 0.1f));
        F(ellipse(p + v(h * 0.4f, h * 0.4f), h * 0.38f, h * 0.38f));
    } else if (name == "earring") {
        c.fill(ring(circle(p + v(0, h * 0.5f), h * 0.22f), h * 0.09f), col);
        F(capsule(p + v(0, h * 0.3f), p + v(0, -h * 0.1f), h * 0.06f));
        F(polygon({p + v(0, h * 0.05f), p + v(h * 0.35f, -h * 0.45f), p + v(0, -h * 0.9f),
                   p + v(-h * 0.35f, -h * 0.45f)}));
    } else if (name == "necklace") {
        // The box cuts off the top of the ring, so the chain is open above like one that goes
        // round a neck.
        c.fill(intersect(ring(ellipse(p + v(0, h * 0.3f), h * 0.75f, h * 0.65f), h * 0.1f),
                         roundBox(p + v(0, -h * 0.2f), h, h * 0.6f, 0)),
               col);
        F(heart(p + v(0, -h * 0.55f), h * 0.6f));
    } else if (name == "dress") {
        F(polygon({p + v(-h * 0.28f, h * 0.9f), p + v(h * 0.28f, h * 0.9f),
                   p + v(h * 0.2f, h * 0.1f), p + v(h * 0.85f, -h * 0.9f),
                   p + v(-h * 0.85f, -h * 0.9f), p + v(-h * 0.2f, h * 0.1f)}));
    } else if (name == "bracelet") {
        c.fill(ring(ellipse(p, h * 0.75f, h * 0.55f), h * 0.16f), col);
        for (int i = 0; i < 6; ++i) {
            float a = i * kPi / 3;
            F(circle(p + v(std::cos(a) * h * 0.75f, std::sin(a) * h * 0.55f), h * 0.16f));
        }
    } else if (name == "shoe") {
        F(unite(polygon({p + v(-h * 0.9f, -h * 0.2f), p + v(-h * 0.4f, h * 0.1f),
                         p + v(h * 0.5f, h * 0.6f), p + v(h * 0.85f, h * 0.5f),
                         p + v(h * 0.85f, -h * 0.2f)}),
                roundBox(p + v(h * 0.7f, -h * 0.5f), h * 0.12f, h * 0.35f, h * 0.05f)));
    } else if (name == "spa") {
        F(subtract(ellipse(p + v(0, h * 0.1f), h * 0.8f, h * 0.9f),
                   unite(circle(p + v(-h * 0.35f, h * 0.25f), h * 0.2f),
                         circle(p + v(h * 0.35f, h * 0.25f), h * 0.2f))));
        // The slices are smaller than the holes cut for them (0.17h against 0.2h), so a thin clear
        // ring sets each apart from the face.
        c.fill(circle(p + v(-h * 0.35f, h * 0.25f), h * 0.17f), rgb(0x9ccc65));
        c.fill(circle(p + v(h * 0.35f, h * 0.25f), h * 0.17f), rgb(0x9ccc65));
        c.fill(intersect(ring(circle(p + v(0, -h * 0.25f), h * 0.25f), h * 0.07f),
                         roundBox(p + v(0, -h * 0.5f), h * 0.4f, h * 0.25f, 0)),
               kHotPink);
    } else if (name == "makeup") {
        // Two smaller glyphs side by side, drawn by this same function; the recursion ends there,
        // as both of those names are drawn directly.
        icon(c, "lipstick", p + v(-h * 0.35f, 0), s * 0.75f, col);
        icon(c, "brush", p + v(h * 0.4f, 0), s * 0.65f, col);
    } else if (name == "photo") {
        icon(c, "camera", p, s, col);
    } else if (name == "ok") {
        F(capsule(p + v(-h * 0.6f, 0), p + v(-h * 0.15f, -h * 0.45f), h * 0.14f));
        F(capsule(p + v(-h * 0.15f, -h * 0.45f), p + v(h * 0.7f, h * 0.5f), h * 0.14f));
    } else if (name == "lock") {
        // The box keeps the loop from 0.1h up. The body reaches up to 0.2h and is filled
        // afterwards, so it covers the ends of the shackle.
        c.fill(
            intersect(ring(roundBox(p + v(0, h * 0.3f), h * 0.42f, h * 0.5f, h * 0.42f), h * 0.14f),
                      roundBox(p + v(0, h * 0.55f), h * 0.6f, h * 0.45f, 0)),
            col);
        F(subtract(roundBox(p + v(0, -h * 0.3f), h * 0.7f, h * 0.5f, h * 0.14f),
                   unite(circle(p + v(0, -h * 0.2f), h * 0.14f),
                         roundBox(p + v(0, -h * 0.45f), h * 0.06f, h * 0.18f, h * 0.04f))));
    } else {
        // An unknown name still draws a star, so a button never comes out without a glyph.
        F(star(p, h * 0.9f, h * 0.4f, 5));
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons, banners, cards

void button(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, hgt = b.y1 - b.y0;
    V2 mid{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    std::string ic = e.option("icon", "star");
    // The margin round the body: 5 % of the shorter side but at least 4 units, as the white rim
    // and the shadow are both drawn inside it.
    float pad = std::max(4.0f, std::min(w, hgt) * 0.05f);
    // The picture's proportions choose the layout: 300 x 100 becomes a pill, 130 x 100 a card, 100
    // x 100 a disc and 100 x 140 a disc above a ribbon. Changing an entry's size can therefore
    // change its whole look.
    if (w > hgt * 1.45f) {
        // a pill: icon on the left, label on the right
        Shape pill = roundBox(mid, w / 2 - pad, hgt / 2 - pad, hgt / 2 - pad);
        c.shadow(pill, v(0, -pad * 0.6f), pad, 0.35f);
        // The order builds the button from the back: shadow, white rim, body, highlight, glyph.
        // The rim shows only where it is larger than the body that covers it.
        c.fill(grow(pill, pad * 0.5f), kWhite);
        shaded(c, pill, col, 2.5f);
        gloss(c, mid + v(0, hgt * 0.2f), w * 0.38f, hgt * 0.13f, 0.35f);
        float iconSize = hgt * 0.5f;
        if (e.label.empty()) {
            // Without a label the icon moves to the middle and grows a little.
            icon(c, ic, mid, iconSize * 1.1f, kWhite);
        } else {
            // The disc behind the icon sits near the left end, where the pill's rounding leaves
            // just enough room for it.
            V2 ip = v(b.x0 + pad + hgt * 0.48f, mid.y);
            c.fill(circle(ip, hgt * 0.33f), withAlpha(darker(col, 0.25f), 0.6f));
            icon(c, ic, ip, iconSize, kWhite);
            // The middle of the room between the disc and the right end. For a 300 x 100 pill,
            // counted from its left edge, pad is 5 and the disc's centre 53, so the text is
            // centred at (53 + 35 + 300 - 10) / 2 = 189 with at most 197 units of width.
            float textX = (ip.x + hgt * 0.35f + b.x1 - pad * 2) / 2;
            ctx.lettering->drawFitted(c, e.label, v(textX, mid.y), static_cast<int>(hgt * 0.42f),
                                      static_cast<int>(b.x1 - pad * 3 - ip.x - hgt * 0.35f), kWhite,
                                      darker(col, 0.55f), 2);
        }
        return;
    }
    // Here the picture is at most 1.45 times as wide as high; the cards are taken out next, so
    // what remains is either about square or tall.
    bool tall = hgt > w * 1.12f;
    if (w > hgt * 1.12f) {
        // a card: icon above, label below
        Shape card = roundBox(mid, w / 2 - pad, hgt / 2 - pad, hgt * 0.3f);
        c.shadow(card, v(0, -pad * 0.6f), pad, 0.35f);
        c.fill(grow(card, pad * 0.5f), kWhite);
        shaded(c, card, col, 2.5f);
        gloss(c, mid + v(0, hgt * 0.26f), w * 0.34f, hgt * 0.1f, 0.35f);
        bool labelled = !e.label.empty();
        // With a label the icon moves up and shrinks to leave the lower part of the card to the
        // words.
        icon(c, ic, mid + v(0, labelled ? hgt * 0.12f : 0), hgt * (labelled ? 0.42f : 0.55f),
             kWhite);
        if (labelled) {
            ctx.lettering->drawFitted(c, e.label, mid + v(0, -hgt * 0.24f),
                                      static_cast<int>(hgt * 0.24f), static_cast<int>(w - pad * 5),
                                      kWhite, darker(col, 0.6f), 2);
        }
        return;
    }
    // A tall picture takes the radius from its width alone and the rest of its height goes to the
    // ribbon; otherwise the shorter side decides.
    float r = std::min(w, tall ? w : hgt) / 2 - pad;
    // On a tall picture the disc touches the upper margin, since all the spare height is wanted
    // below it.
    V2 centre = tall ? v(mid.x, b.y1 - pad - r) : mid;
    Shape disc = e.has("square") ? roundBox(centre, r, r, r * 0.35f) : circle(centre, r);
    c.shadow(disc, v(0, -pad * 0.7f), pad, 0.35f);
    c.fill(grow(disc, pad * 0.55f), kWhite);
    shaded(c, disc, col, 2.5f);
    gloss(c, centre + v(0, r * 0.45f), r * 0.6f, r * 0.28f, 0.38f);
    // A tall picture's label goes on the ribbon; on a squarish one it has to share the disc with
    // the icon, which is then raised and smaller.
    bool labelInside = !tall && !e.label.empty();
    icon(c, ic, centre + v(0, labelInside ? r * 0.18f : 0), r * (labelInside ? 0.95f : 1.1f),
         kWhite);
    if (labelInside) {
        ctx.lettering->drawFitted(c, e.label, centre + v(0, -r * 0.55f),
                                  static_cast<int>(r * 0.42f), static_cast<int>(r * 1.6f), kWhite,
                                  darker(col, 0.6f), 2);
    } else if (tall && !e.label.empty()) {
        // What is left under the disc: for 100 x 140 the pad is 5 and r is 45, so the ribbon is
        // 140 - 90 - 10 = 40 high and meets the disc's lower edge.
        float ribbonH = (b.y1 - b.y0) - 2 * r - 2 * pad;
        V2 rc{mid.x, b.y0 + pad + ribbonH / 2};
        Shape rib = roundBox(rc, w / 2 - pad, ribbonH / 2, ribbonH / 2);
        c.fill(grow(rib, pad * 0.4f), kWhite);
        shaded(c, rib, darker(col, 0.1f), 2);
        // The ribbon is darker than the disc, so the white words stand out on it even when the
        // entry's colour is light.
        ctx.lettering->drawFitted(c, e.label, rc, static_cast<int>(ribbonH * 0.7f),
                                  static_cast<int>(w - pad * 4), kWhite, darker(col, 0.6f), 2);
    }
}

void arrow(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // Each x offset below is multiplied by this, which mirrors the arrow. Any direction other than
    // "right" points left.
    float dir = e.option("dir", "right") == "right" ? 1.0f : -1.0f;
    Rgba col = rgb(e.colour);
    // The fourth point lies inside the back edge, at 0.18 of the width, and gives the arrow its
    // notch.
    Shape a = polygon({m + v(-dir * w * 0.4f, h * 0.42f), m + v(dir * w * 0.42f, 0),
                       m + v(-dir * w * 0.4f, -h * 0.42f), m + v(-dir * w * 0.18f, 0)});
    c.shadow(a, v(0, -3), 4, 0.3f);
    c.fill(grow(a, 3), kWhite);
    shaded(c, a, col, 2);
    gloss(c, m + v(-dir * w * 0.1f, h * 0.12f), w * 0.12f, h * 0.08f, 0.4f);
}

// The title's caption and the language button's name, by language number, each in its own
// language and script.
const char* kTitleCaptions[] = {"الأميرة",    "公主",        "Princess Spa", "Princesse",
                                "Prinzessin", "Principessa", "Princesa",     "お姫さま",
                                "공주",       "Принцесса",   "Princesa"};
// Both lists and drawFlag go by the same language numbers, 1 to 11. A language added or moved in
// one has to be added or moved in the others, and in the upper limits of the clamps that guard the
// lists.
const char* kLanguageNames[] = {"العربية",   "中文",   "English", "Français", "Deutsch", "Italiano",
                                "Português", "日本語", "한국어",  "Русский",  "Español"};

// p is the crown's middle and s half its width; the points and jewels scale with s, so the title
// and the app icon can share it.
void crown(Canvas& c, V2 p, float s) {
    Shape body = polygon({p + v(-s, -s * 0.4f), p + v(-s, s * 0.35f), p + v(-s * 0.5f, 0),
                          p + v(0, s * 0.55f), p + v(s * 0.5f, 0), p + v(s, s * 0.35f),
                          p + v(s, -s * 0.4f)});
    shaded(c, body, kGold, 2.5f);
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        // The middle point of the crown is higher than the outer two, and its ball is set higher
        // to match.
        c.fill(circle(p + v(x * s, x == 0 ? s * 0.6f : s * 0.4f), s * 0.13f), kGold);
    }
    c.fill(circle(p + v(0, -s * 0.1f), s * 0.14f), kHotPink);
    c.fill(circle(p + v(-s * 0.55f, -s * 0.15f), s * 0.09f), kTeal);
    c.fill(circle(p + v(s * 0.55f, -s * 0.15f), s * 0.09f), kTeal);
}

void title(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // Keeps the index into the captions inside the list: an item of 0 reads the first entry, one
    // of 12 the last.
    int n = std::clamp(itemOf(e), 1, 11);
    Rgba col = rgb(e.colour);
    // The ends are notched by the points at 0.4 of the width. The ribbon is drawn first, so the
    // plate covers its middle and only the tails show.
    Shape ribbon = polygon({m + v(-w * 0.48f, -h * 0.05f), m + v(-w * 0.4f, -h * 0.2f),
                            m + v(-w * 0.48f, -h * 0.36f), m + v(w * 0.48f, -h * 0.36f),
                            m + v(w * 0.4f, -h * 0.2f), m + v(w * 0.48f, -h * 0.05f)});
    shaded(c, ribbon, darker(col, 0.1f), 3);
    Shape plate = roundBox(m + v(0, h * 0.04f), w * 0.4f, h * 0.3f, h * 0.15f);
    c.shadow(plate, v(0, -5), 8, 0.35f);
    c.fill(grow(plate, 5), kGold);
    shaded(c, plate, col, 3);
    gloss(c, m + v(0, h * 0.2f), w * 0.3f, h * 0.07f, 0.3f);
    crown(c, m + v(0, h * 0.4f), h * 0.12f);
    // Without a label the title reads as the game's name. The size asked for is an upper limit, as
    // drawFitted shrinks the words to 74 % of the width.
    ctx.lettering->drawFitted(c, e.label.empty() ? "Miravelle" : e.label, m + v(0, h * 0.06f),
                              static_cast<int>(h * 0.36f), static_cast<int>(w * 0.74f), kWhite,
                              kPlum, 4);
    ctx.lettering->drawFitted(c, kTitleCaptions[n - 1], m + v(0, -h * 0.22f),
                              static_cast<int>(h * 0.14f), static_cast<int>(w * 0.6f), kGold, kPlum,
                              2);
}

/// The flag of language `n` (1 to 11), clipped to `area`: each one its own at a glance.
void drawFlag(Canvas& c, int n, const Shape& area) {
    const Box b = area.bounds;
    const float fw = b.x1 - b.x0, fh = b.y1 - b.y0;
    const V2 mid{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // Each piece is cut to the flag's area, so the stripes, crosses and stars below may run past
    // its edges and still follow its rounded corners.
    auto paint = [&](const Shape& s, unsigned colour) { c.fill(intersect(area, s), rgb(colour)); };
    // Grown by 2 before the cut, so that the field's own soft edge falls outside and only the edge
    // of the area shows.
    auto field = [&](unsigned colour) { paint(grow(area, 2), colour); };
    // stripes across (horizontal) or down (vertical), as fractions of the flag
    auto stripe = [&](bool across, float from, float to, unsigned colour) {
        if (across) {
            // Stripes are counted from the top, while y grows upwards, so the fractions are taken
            // off b.y1.
            const float y0 = b.y1 - fh * to, y1 = b.y1 - fh * from;
            // Half a unit more on each side makes neighbouring stripes overlap, so nothing shows
            // through along the seam.
            paint(roundBox({mid.x, (y0 + y1) / 2}, fw, (y1 - y0) / 2 + 0.5f, 0), colour);
        } else {
            const float x0 = b.x0 + fw * from, x1 = b.x0 + fw * to;
            paint(roundBox({(x0 + x1) / 2, mid.y}, (x1 - x0) / 2 + 0.5f, fh, 0), colour);
        }
    };
    auto tricolour = [&](bool across, unsigned first, unsigned second, unsigned third) {
        stripe(across, 0, 1 / 3.0f, first);
        stripe(across, 1 / 3.0f, 2 / 3.0f, second);
        stripe(across, 2 / 3.0f, 1, third);
    };
    // Numbers 1 to 10 have their own case; 11, and anything outside the range, falls to the
    // default.
    switch (n) {
        case 1:  // a white crescent and star on green
            field(0x1b7a3e);
            // A disc with a smaller one, shifted to the right, taken out of it leaves a crescent
            // that opens towards the star.
            paint(subtract(circle(mid + v(-fw * 0.06f, 0), fh * 0.32f),
                           circle(mid + v(fw * 0.01f, fh * 0.04f), fh * 0.27f)),
                  0xffffff);
            paint(star(mid + v(fw * 0.16f, fh * 0.06f), fh * 0.13f, fh * 0.055f, 5), 0xffffff);
            break;
        case 2:  // yellow stars on red
            field(0xde2910);
            paint(star(v(b.x0 + fw * 0.2f, b.y1 - fh * 0.3f), fh * 0.2f, fh * 0.08f, 5), 0xffde00);
            for (int i = 0; i < 4; ++i) {
                // The four small stars run down in steps of 0.13 of the height; every other one is
                // pushed right by 0.05 of the width, and each is turned 20 further than the one
                // before.
                const V2 p{b.x0 + fw * (0.36f + 0.05f * float(i % 2)),
                           b.y1 - fh * (0.12f + 0.13f * i)};
                paint(star(p, fh * 0.07f, fh * 0.028f, 5, 20.0f * i), 0xffde00);
            }
            break;
        case 3: {  // the union flag
            field(0x012169);
            const float diagonal = fh * 0.12f;
            const V2 a{b.x0, b.y0}, d{b.x1, b.y1}, e{b.x0, b.y1}, f{b.x1, b.y0};
            // Each layer covers part of the last: broad white diagonals, thin red ones on them,
            // then the white cross over both and the red cross inside it. In another order the
            // diagonals would cut through the cross.
            paint(unite(capsule(a, d, diagonal), capsule(e, f, diagonal)), 0xffffff);
            paint(unite(capsule(a, d, diagonal * 0.45f), capsule(e, f, diagonal * 0.45f)),
                  0xc8102e);
            paint(unite(roundBox(mid, fw, fh * 0.17f, 0), roundBox(mid, fh * 0.17f, fh, 0)),
                  0xffffff);
            paint(unite(roundBox(mid, fw, fh * 0.1f, 0), roundBox(mid, fh * 0.1f, fh, 0)),
                  0xc8102e);
            break;
        }
        case 4:  // blue, white, red down
            tricolour(false, 0x0055a4, 0xffffff, 0xef4135);
            break;
        case 5:  // black, red, gold across
            tricolour(true, 0x1a1a1a, 0xdd0000, 0xffce00);
            break;
        case 6:  // green, white, red down
            tricolour(false, 0x009246, 0xffffff, 0xce2b37);
            break;
        case 7:  // green and red with a golden sphere on the seam
            // The two stripes meet at 0.4 of the width, and the ring and the shield below are
            // centred on that same line.
            stripe(false, 0, 0.4f, 0x046a38);
            stripe(false, 0.4f, 1, 0xda291c);
            c.fill(
                intersect(area, ring(circle(v(b.x0 + fw * 0.4f, mid.y), fh * 0.26f), fh * 0.08f)),
                rgb(0xffe900));
            paint(roundBox(v(b.x0 + fw * 0.4f, mid.y), fh * 0.1f, fh * 0.13f, fh * 0.04f),
                  0xffffff);
            break;
        case 8:  // a red sun on white
            field(0xffffff);
            paint(circle(mid, fh * 0.3f), 0xbc002d);
            break;
        case 9: {  // red and blue circle on white, with four black bars
            field(0xffffff);
            const float r = fh * 0.24f;
            // First the disc is split into a red upper and a blue lower half. The two half-size
            // circles after it turn the straight seam into a wave, so they have to come later.
            paint(intersect(circle(mid, r), roundBox(mid + v(0, r / 2), r, r / 2, 0)), 0xcd2e3a);
            paint(intersect(circle(mid, r), roundBox(mid + v(0, -r / 2), r, r / 2, 0)), 0x0047a0);
            paint(circle(mid + v(-r / 2, 0), r / 2), 0xcd2e3a);
            paint(circle(mid + v(r / 2, 0), r / 2), 0x0047a0);
            for (int i = 0; i < 4; ++i) {
                // i runs through the corners: the remainder chooses left or right, the quotient
                // lower or upper.
                const float sx = (i % 2 ? 1.0f : -1.0f), sy = (i / 2 ? 1.0f : -1.0f);
                const V2 p = mid + v(sx * fw * 0.33f, sy * fh * 0.3f);
                for (int k = -1; k <= 1; ++k) {
                    // The product of the signs tilts the bars: they rise to the right at the upper
                    // right and lower left, and fall to the right at the other two corners.
                    paint(capsule(p + v(-fh * 0.08f, k * fh * 0.06f - fh * 0.04f * sx * sy),
                                  p + v(fh * 0.08f, k * fh * 0.06f + fh * 0.04f * sx * sy),
                                  fh * 0.018f),
                          0x000000);
                }
            }
            break;
        }
        case 10:  // white, blue, red across
            tricolour(true, 0xffffff, 0x0039a6, 0xd52b1e);
            break;
        default:  // red, a broad gold band, red across
            // The gold band takes the middle half of the height, twice as much as each red one.
            stripe(true, 0, 0.25f, 0xaa151b);
            stripe(true, 0.25f, 0.75f, 0xf1bf00);
            stripe(true, 0.75f, 1, 0xaa151b);
            break;
    }
}

void languageCard(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    int n = std::clamp(itemOf(e), 1, 11);
    Shape card = roundBox(m, w / 2 - 8, h / 2 - 8, 24);
    c.shadow(card, v(0, -5), 8, 0.35f);
    c.fill(grow(card, 5), kWhite);
    shaded(c, card, rgb(e.colour), 3);
    // The flag has no outline of its own; the gold ring filled after it covers the edge where its
    // pieces were cut.
    Shape flag = roundBox(m + v(0, h * 0.12f), w * 0.3f, h * 0.2f, 8);
    drawFlag(c, n, flag);
    c.fill(ring(flag, 4), kGold);
    ctx.lettering->drawFitted(c, kLanguageNames[n - 1], m + v(0, -h * 0.25f),
                              static_cast<int>(h * 0.22f), static_cast<int>(w * 0.8f), kWhite,
                              kPlum, 2);
}

void tile(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    Shape card = roundBox(m, w / 2 - 10, h / 2 - 10, 36);
    c.shadow(card, v(0, -8), 10, 0.4f);
    c.fill(grow(card, 7), kGold);
    c.fill(card, vertical(lighter(col, 0.55f), col, b.y1, b.y0));
    // Seeded by the colour, so each tile keeps its own sprinkling from run to run, and two tiles
    // of one colour and size share it.
    Dice d{static_cast<unsigned>(e.colour)};
    for (int i = 0; i < 14; ++i) {
        // The margins keep the stars' centres 30 units from the sides, 90 from the bottom, where
        // the banner goes, and 40 from the top.
        V2 p{b.x0 + 30 + d.next() * (w - 60), b.y0 + 90 + d.next() * (h - 130)};
        c.fill(star(p, 6 + d.next() * 8, 3, 4, 45), withAlpha(kWhite, 0.7f));
    }
    Shape window = circle(m + v(0, h * 0.08f), w * 0.34f);
    // The window is drawn after the stars, so those that fall behind the icon are hidden and do
    // not disturb it.
    c.fill(grow(window, 6), kWhite);
    c.fill(window,
           radial(lighter(col, 0.75f), lighter(col, 0.25f), m + v(0, h * 0.15f), w * 0.34f));
    icon(c, e.option("icon", "star"), m + v(0, h * 0.08f), w * 0.42f, darker(col, 0.25f));
    // The corner radius equals half the banner's height, which makes its ends full half-circles.
    Shape banner = roundBox(v(m.x, b.y0 + h * 0.13f), w * 0.42f, h * 0.085f, h * 0.085f);
    c.fill(grow(banner, 4), kWhite);
    shaded(c, banner, kHotPink, 2);
    ctx.lettering->drawFitted(c, e.label, v(m.x, b.y0 + h * 0.13f), static_cast<int>(h * 0.11f),
                              static_cast<int>(w * 0.75f), kWhite, kPlum, 3);
}

// ---------------------------------------------------------------------------------------------
// Panels and frames

void shelf(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    Rgba col = rgb(e.colour);
    // The bar is 20 units wider than the canvas on each side, so most of its rounding falls
    // outside and the shelf seems to run on past the picture.
    Shape bar = roundBox({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2 - 4}, (b.x1 - b.x0) / 2 + 20,
                         (b.y1 - b.y0) / 2 - 14, 26);
    c.shadow(bar, v(0, -4), 8, 0.3f);
    c.fill(bar, vertical(lighter(col, 0.35f), darker(col, 0.15f), b.y1, b.y0));
    c.fill(ring(bar, 6), kGold);
    // The studs have a fixed spacing, so a wider shelf gets more of them instead of larger gaps.
    for (float x = b.x0 + 30; x < b.x1; x += 64) {
        c.fill(circle(v(x, b.y1 - 22), 5), lighter(kGold, 0.4f));
    }
    c.fill(roundBox(v((b.x0 + b.x1) / 2, b.y1 - 40), (b.x1 - b.x0) / 2 - 20, 6, 6),
           withAlpha(kWhite, 0.35f));
}

void sidePanel(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    Shape panel = roundBox(m, (b.x1 - b.x0) / 2 - 8, (b.y1 - b.y0) / 2 - 8, 40);
    c.shadow(panel, v(-4, -4), 10, 0.35f);
    c.fill(grow(panel, 6), kGold);
    // The panel is slightly see-through, and since the gold rim was filled as a whole shape
    // beneath it, that gold warms its colour a little.
    c.fill(panel, vertical(withAlpha(lighter(col, 0.7f), 0.94f),
                           withAlpha(lighter(col, 0.35f), 0.94f), b.y1, b.y0));
    // Hearts every 90 units, from 60 above the bottom and stopping short of the top 40, so their
    // number follows the height.
    for (float y = b.y0 + 60; y < b.y1 - 40; y += 90) {
        c.fill(heart(v(m.x, y), 14), withAlpha(col, 0.35f));
    }
}

void popupPanel(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    Shape panel = roundBox(m, (b.x1 - b.x0) / 2 - 14, (b.y1 - b.y0) / 2 - 14, 60);
    c.shadow(panel, v(0, -8), 14, 0.45f);
    c.fill(grow(panel, 8), kGold);
    c.fill(panel, vertical(lighter(col, 0.6f), lighter(col, 0.15f), b.y1, b.y0));
    // A negative grow shrinks the shape: this is a fine line that follows the border 22 units
    // inside it.
    c.fill(ring(grow(panel, -22), 4), withAlpha(kWhite, 0.7f));
    // A fixed seed: popups of one size share the same stars, and on another size the same pattern
    // is stretched to fit.
    Dice d{7};
    for (int i = 0; i < 24; ++i) {
        V2 p{b.x0 + 50 + d.next() * (b.x1 - b.x0 - 100),
             b.y0 + 50 + d.next() * (b.y1 - b.y0 - 100)};
        c.fill(star(p, 5 + d.next() * 7, 2.5f, 4, 45), withAlpha(kWhite, 0.6f));
    }
    // The header names the popup, or shows an icon where no one word fits every language.
    if (!e.label.empty() || e.has("icon")) {
        // The header hangs at a fixed distance below the top edge and takes 60 % of the width, so
        // it stays in place on popups of any height.
        Shape head = roundBox(v(m.x, b.y1 - 60), (b.x1 - b.x0) * 0.3f, 38, 38);
        c.fill(grow(head, 5), kWhite);
        shaded(c, head, kHotPink, 2);
        // When an entry has both a label and an icon, the label is the one shown.
        if (e.label.empty()) {
            icon(c, e.option("icon"), v(m.x, b.y1 - 60), 56, kWhite);
        } else {
            ctx.lettering->drawFitted(c, e.label, v(m.x, b.y1 - 60), 44,
                                      static_cast<int>((b.x1 - b.x0) * 0.55f), kWhite, kPlum, 3);
        }
    }
}

/// A key with words on it, in the line's colour: shaded and glossed on a white rim, its corners
/// rounded by `roundness` of its shorter side, the words fitted in white.
void letteredKey(Canvas& c, const Entry& e, const ArtContext& ctx, const std::string& words,
                 float roundness) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    float pad = std::max(4.0f, std::min(w, h) * 0.05f);
    // The corner radius comes from the shorter side: 0.24 gives a rounded square, and 0.45 comes
    // close to a pill.
    Shape key = roundBox(m, w / 2 - pad, h / 2 - pad, std::min(w, h) * roundness);
    c.shadow(key, v(0, -pad * 0.6f), pad, 0.35f);
    c.fill(grow(key, pad * 0.5f), kWhite);
    shaded(c, key, col, 2.5f);
    gloss(c, m + v(0, h * 0.24f), w * 0.32f, h * 0.1f, 0.35f);
    // The height sets the largest size of the letters and 70 % of the width is the limit, so a
    // single digit stays large while a long word shrinks.
    ctx.lettering->drawFitted(c, words, m, static_cast<int>(h * 0.6f), static_cast<int>(w * 0.7f),
                              kWhite, darker(col, 0.55f), 3);
}

/// A key of the grown-ups' gate's pad: a rounded square with its digit, large.
void padKey(Canvas& c, const Entry& e, const ArtContext& ctx) {
    letteredKey(c, e, ctx, e.label, 0.24f);
}

/// A number spelled out for the grown-ups' gate, on a card: the word of `item` (1 to 9) in
/// language `language` (1 to 11), taken from the game's own table.
void numberWord(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // Clamped to the size of the table, so a language number out of range reads its first or last
    // entry; without the option it is 3, as for the hosts' words.
    const int language = std::clamp(static_cast<int>(e.number("language", 3)), 1,
                                    static_cast<int>(number_words::kLanguages.size()));
    const int item = std::clamp(itemOf(e), 1, number_words::kNumbers);
    const std::string word(
        number_words::kLanguages[std::size_t(language - 1)].words[std::size_t(item - 1)]);
    Shape card = roundBox(m, w / 2 - 5, h / 2 - 5, h * 0.3f);
    c.shadow(card, v(0, -3), 4, 0.3f);
    // The entry's colour shows only as the rim round the card; the card and the word keep their
    // own colours.
    c.fill(grow(card, 3), rgb(e.colour));
    c.fill(card, vertical(kWhite, rgb(0xfce4ec), b.y1, b.y0));
    ctx.lettering->drawFitted(c, word, m, static_cast<int>(h * 0.55f), static_cast<int>(w * 0.84f),
                              kHotPink, kPlum, 2);
}

/// The padlock of the locked grown-ups' gate: a shaded body of the entry's colour with its
/// keyhole, under a shut silver shackle.
void padlock(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    float mx = (b.x0 + b.x1) / 2;
    Rgba col = rgb(e.colour);
    const Rgba silver = rgb(0xd8dee6);
    // The shackle: the upper half of a rounded loop standing on the body.
    const float bodyTop = b.y0 + h * 0.56f;
    // Leaves 4 % of the height clear above the shackle, where its outline needs room.
    const float top = b.y1 - h * 0.04f;
    Shape loop =
        ring(roundBox(v(mx, bodyTop), w * 0.27f, top - bodyTop - w * 0.05f, w * 0.27f), w * 0.1f);
    // The loop is centred on bodyTop and the box starts there, so only its upper half stays, with
    // both legs ending at that line.
    Shape shackle =
        intersect(loop, roundBox(v(mx, (bodyTop + b.y1) / 2), w / 2, (b.y1 - bodyTop) / 2, 0));
    c.shadow(shackle, v(0, -3), 4, 0.3f);
    // Filled before the body, whose top lies at 0.58 of the height while the legs end at 0.56; the
    // body therefore hides the cut ends.
    shaded(c, shackle, silver, 2.5f);
    // The body, with its keyhole.
    Shape body = roundBox(v(mx, b.y0 + h * 0.31f), w * 0.44f, h * 0.27f, w * 0.12f);
    c.shadow(body, v(0, -5), 6, 0.35f);
    c.fill(grow(body, 4), kWhite);
    shaded(c, body, col, 3.0f);
    gloss(c, v(mx, b.y0 + h * 0.47f), w * 0.3f, h * 0.05f, 0.4f);
    const V2 hole{mx, b.y0 + h * 0.33f};
    // The keyhole is a circle joined to a wedge that widens downwards, filled as one shape.
    c.fill(unite(circle(hole, w * 0.07f),
                 polygon({hole + v(-w * 0.04f, 0), hole + v(w * 0.04f, 0),
                          hole + v(w * 0.06f, -h * 0.13f), hole + v(-w * 0.06f, -h * 0.13f)})),
           kPlum);
}

/// A bead of the locked gate's ring: round, shaded and glossy.
void waitBead(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // Three units stay free all round for the rim, which adds 1.5, and for the shadow below.
    float r = std::min(b.x1 - b.x0, b.y1 - b.y0) / 2 - 3;
    Shape bead = circle(m, r);
    c.shadow(bead, v(0, -1.5f), 2, 0.3f);
    c.fill(grow(bead, 1.5f), kWhite);
    shaded(c, bead, rgb(e.colour), 1.5f);
    gloss(c, m + v(-r * 0.2f, r * 0.35f), r * 0.45f, r * 0.25f, 0.55f);
}

/// The hosts' word a line names: its label is the word's key, `language=` its language.
std::string hostWordOf(const Entry& e) {
    // A key that the table does not hold in that language is lettered as it stands, so a missing
    // word shows up in the picture instead of leaving it blank.
    const auto found = host_words::word(static_cast<int>(e.number("language", 3)), e.label);
    return std::string(found.value_or(e.label));
}

/// One of the hosts' words, lettered in the game's plum on clear ground (the desktop window's
/// exit question).
void hostWords(Canvas& c, const Entry& e, const ArtContext& ctx) {
    const Box b = c.bounds();
    // The height only sets the starting size; a long translation is shrunk until it fits 96 % of
    // the width, so the languages can differ in letter size.
    ctx.lettering->drawFitted(c, hostWordOf(e), {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2},
                              static_cast<int>((b.y1 - b.y0) * 0.62f),
                              static_cast<int>((b.x1 - b.x0) * 0.96f), kPlum, kWhite, 2);
}

/// An answer of the hosts' words on a pill in the line's colour.
void hostButton(Canvas& c, const Entry& e, const ArtContext& ctx) {
    // The roundness of 0.45 is what makes this a pill; the key is otherwise the same as on the
    // gate's pad.
    letteredKey(c, e, ctx, hostWordOf(e), 0.45f);
}

/// The home-screen icon: the game's crown over its first letter on a rounded square that
/// blends from its pink to its lilac, the corners clear.
void appIcon(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    // The plate takes 92 % of each side. It has no shadow, which would otherwise darken the
    // corners that are to stay clear.
    Shape plate = roundBox(m, w * 0.46f, h * 0.46f, w * 0.2f);
    c.fill(plate, vertical(rgb(e.colour), kLilac, b.y1, b.y0));
    gloss(c, m + v(0, h * 0.3f), w * 0.34f, h * 0.07f, 0.35f);
    crown(c, m + v(0, h * 0.25f), h * 0.11f);
    // The outline grows with the icon so that it looks alike at each size: 2 px up to 128 wide, 8
    // px at 512.
    ctx.lettering->drawFitted(c, e.label, m + v(0, -h * 0.06f), static_cast<int>(h * 0.52f),
                              static_cast<int>(w * 0.7f), kWhite, kPlum,
                              std::max(2, static_cast<int>(w / 64)));
}

void phone(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    V2 m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Rgba col = rgb(e.colour);
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Shape body = roundBox(m, w / 2 - 6, h / 2 - 6, 110);
    // the screen hole is where the captured picture shows through (a little below centre)
    Shape hole = roundBox(m + v(0, -h * 0.0122f), w * 0.448f, h * 0.428f, 8);
    // The hole is taken out of the body and never painted, so it stays transparent inside its edge
    // line.
    c.fill(subtract(body, hole), vertical(lighter(col, 0.45f), darker(col, 0.1f), b.y1, b.y0));
    c.fill(ring(body, 8), darker(col, 0.25f));
    // Drawn after the body, this line covers the edge of the cut-out.
    c.fill(ring(hole, 6), rgb(0x3a2a30));
    c.fill(roundBox(v(m.x, b.y1 - h * 0.035f), w * 0.1f, 8, 8), darker(col, 0.35f));
    c.fill(circle(v(m.x - w * 0.17f, b.y1 - h * 0.035f), 10), darker(col, 0.4f));
    c.fill(ring(circle(v(m.x, b.y0 + h * 0.037f), h * 0.024f), 6), darker(col, 0.2f));
}

// ---------------------------------------------------------------------------------------------
// Backgrounds (the canvas is the 768 x 1024 screen)

void sparkles(Canvas& c, unsigned seed, int count, Rgba col, Box area) {
    Dice d{seed};
    for (int i = 0; i < count; ++i) {
        // Inside braces the values are worked out from left to right, so x takes the first draw
        // and y the second.
        V2 p{area.x0 + d.next() * (area.x1 - area.x0), area.y0 + d.next() * (area.y1 - area.y0)};
        float s = 5 + d.next() * 12;
        // Faint and bright ones are mixed: the opacity runs from 0.35 to 0.85.
        c.fill(star(p, s, s * 0.3f, 4, 45), withAlpha(col, 0.35f + d.next() * 0.5f));
    }
}

void bokeh(Canvas& c, unsigned seed, int count, Rgba col) {
    Dice d{seed};
    for (int i = 0; i < count; ++i) {
        // Places the circles anywhere on the 768 x 1024 screen, so the mapping has to be the
        // screen's own, as background sets it.
        V2 p{d.next() * 768, d.next() * 1024};
        c.fill(circle(p, 20 + d.next() * 60), withAlpha(col, 0.08f + d.next() * 0.12f));
    }
}

void castle(Canvas& c, float baseY, Rgba col) {
    // x is the tower's middle; h counts from baseY to the foot of the roof. The roof is wider than
    // the wall (0.65 of w to each side against 0.5), which gives it eaves.
    auto tower = [&](float x, float w, float h) {
        c.fill(roundBox(v(x, baseY + h / 2), w / 2, h / 2, 4), col);
        c.fill(polygon({v(x - w * 0.65f, baseY + h), v(x, baseY + h + w * 1.2f),
                        v(x + w * 0.65f, baseY + h)}),
               darker(col, 0.08f));
        c.fill(roundBox(v(x, baseY + h * 0.6f), w * 0.14f, w * 0.25f, w * 0.14f),
               withAlpha(kGold, 0.8f));
    };
    // The wall goes first, then the towers from the outside in, so the tallest one in the middle
    // stands in front; the gate is painted over all of them.
    c.fill(roundBox(v(384, baseY + 80), 170, 80, 6), col);
    tower(220, 70, 220);
    tower(548, 70, 220);
    tower(320, 60, 300);
    tower(448, 60, 300);
    tower(384, 80, 380);
    c.fill(roundBox(v(384, baseY + 45), 34, 45, 30), withAlpha(darker(col, 0.25f), 0.8f));
}

void background(Canvas& c, const Entry& e, const ArtContext& ctx) {
    std::string style = e.option("style", "main");
    Rgba col = rgb(e.colour);
    // Replaces whatever mapping the canvas came with: one unit is one pixel and (384, 512) is the
    // middle, so the numbers below are screen positions counted from the bottom left.
    c.setMapping({384, 512}, 1.0f);  // backgrounds are the screen itself
    Box all{0, 0, 768, 1024};
    Shape full = roundBox(v(384, 512), 384, 512, 0);
    if (style == "dim") {
        // The dimming overlay may be larger than the screen so that it still covers the
        // whole window inside a squeezed screen.
        Shape canvas = roundBox(v(384, 512), c.width() / 2.0f, c.height() / 2.0f, 0);
        // Sized from the canvas and not from the screen. The overlay is one translucent colour,
        // and the return below keeps the opaque gradient of the other styles from being drawn
        // under it.
        c.fill(canvas, withAlpha(rgb(0x1a0a14), 0.72f));
        return;
    }
    c.fill(full, vertical(lighter(col, 0.55f), darker(col, 0.05f), 1024, 0));
    // The splash is the main background with the name's plate added on top, so a change here shows
    // in both.
    if (style == "main" || style == "splash") {
        bokeh(c, 11, 26, kWhite);
        c.fill(circle(v(384, 420), 330), withAlpha(lighter(kGold, 0.6f), 0.25f));
        castle(c, 180, withAlpha(lighter(kLilac, 0.45f), 0.95f));
        // The hills come after the castle and hide its foot: this one rises to 270 in the middle,
        // while the castle starts at 180.
        c.fill(ellipse(v(384, 40), 620, 230), rgb(0xa5d6a7));
        c.fill(ellipse(v(100, 90), 300, 150), rgb(0x81c784));
        c.fill(ellipse(v(700, 80), 300, 140), rgb(0x8fd19e));
        Dice d{5};
        for (int i = 0; i < 30; ++i) {
            // The flowers stay between 20 and 210 in height, the band that the hills take up.
            V2 p{d.next() * 768, 20 + d.next() * 190};
            c.fill(circle(p, 6), i % 2 ? kHotPink : kWhite);
            c.fill(circle(p, 2.5f), kGold);
        }
        // Only the upper half of the screen sparkles, so the glints stay in the sky and off the
        // flowers.
        sparkles(c, 3, 40, kWhite, {0, 520, 768, 1024});
        if (style == "splash") {
            Shape plate = roundBox(v(384, 820), 320, 110, 60);
            c.shadow(plate, v(0, -6), 12, 0.4f);
            c.fill(grow(plate, 7), kGold);
            shaded(c, plate, kHotPink, 3);
            crown(c, v(384, 950), 46);
            // These two lines use draw with fixed sizes, as the words and the plate are both known
            // here and need no fitting.
            ctx.lettering->draw(c, "Miravelle", v(384, 835), 110, kWhite, kPlum, 5);
            ctx.lettering->draw(c, "Princess Spa & Dress Up", v(384, 755), 36, kGold, kPlum, 3);
        }
    } else if (style == "level") {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 9; ++x) {
                // Every second row is moved by 48, half the step of 96, which sets the hearts in a
                // brick pattern.
                V2 p{x * 96.0f + (y % 2) * 48.0f, y * 96.0f + 20};
                c.fill(heart(p, 30), withAlpha(kWhite, 0.16f));
            }
        }
        bokeh(c, 21, 20, kWhite);
        sparkles(c, 8, 50, kWhite, all);
    } else if (style == "spa") {
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Squares 96 wide on a grid of 100 leave joints of 4 units between the tiles.
                c.fill(ring(roundBox(v(x * 100.0f + 50, y * 100.0f + 50), 48, 48, 10), 3),
                       withAlpha(kWhite, 0.35f));
            }
        }
        c.fill(ellipse(v(384, 640), 330, 400), withAlpha(kWhite, 0.35f));
        c.fill(ring(ellipse(v(384, 640), 330, 400), 16), withAlpha(lighter(kGold, 0.3f), 0.9f));
        Dice d{9};
        for (int i = 0; i < 30; ++i) {
            V2 p{d.next() * 768, d.next() * 1024};
            float r = 8 + d.next() * 22;
            c.fill(ring(circle(p, r), 3), withAlpha(kWhite, 0.5f));
            // The small highlight at the upper left turns the ring into a bubble; it is placed by
            // the bubble's own radius.
            c.fill(circle(p + v(-r * 0.35f, r * 0.35f), r * 0.2f), withAlpha(kWhite, 0.6f));
        }
        // a candle and a stack of towels on the sides
        c.fill(roundBox(v(70, 300), 40, 70, 8), rgb(0xfff3e0));
        c.fill(ellipse(v(70, 390), 10, 22), kGold);
        for (int i = 0; i < 3; ++i) {
            // Each towel is 40 high and the step is 42, so a narrow gap separates them.
            shaded(c, roundBox(v(690, 260 + i * 42), 64, 20, 16), i % 2 ? kPink : rgb(0xb2ebf2), 2);
        }
    } else if (style == "makeup") {
        for (int x = 0; x < 16; ++x) {
            c.fill(roundBox(v(x * 52.0f + 26, 512), 12, 512, 0), withAlpha(kWhite, 0.18f));
        }
        Shape mirror = ellipse(v(372, 620), 320, 390);
        // The frame is the mirror's ellipse grown by 26 and filled first; the glass then covers
        // all but its rim.
        c.fill(grow(mirror, 26), vertical(lighter(kGold, 0.4f), darker(kGold, 0.2f), 1020, 220));
        c.fill(mirror, vertical(rgb(0xe1f5fe), rgb(0xf8e1f4), 1010, 230));
        for (int i = 0; i < 18; ++i) {
            float a = i * 2 * kPi / 18;
            // The bulbs run on an ellipse of 346 x 416, which is the mirror's 320 x 390 plus the
            // 26 of the frame, so they sit on the frame's outer edge.
            V2 p = v(372 + std::cos(a) * 346, 620 + std::sin(a) * 416);
            c.fill(circle(p, 15), rgb(0xfffde7));
            c.fill(circle(p, 24), withAlpha(rgb(0xfff59d), 0.25f));
        }
        // The table is wider than the screen, so its rounded corners fall outside, and it covers
        // the lowest 240 units, with the foot of the mirror's frame.
        c.fill(roundBox(v(384, 120), 420, 120, 20), vertical(rgb(0xf8bbd0), rgb(0xd48aa8), 240, 0));
    } else if (style == "dress") {
        c.fill(ellipse(v(384, 110), 360, 90), withAlpha(kWhite, 0.35f));
        c.fill(ring(ellipse(v(384, 110), 360, 90), 8), withAlpha(kGold, 0.8f));
        // A beam that is narrow at the top and spreads down to the podium; it is drawn before the
        // curtains, which then overlap its edges.
        c.fill(polygon({v(230, 1024), v(538, 1024), v(660, 110), v(108, 110)}),
               withAlpha(lighter(rgb(0xfff9c4), 0.3f), 0.25f));
        for (int side = -1; side <= 1; side += 2) {
            float x0 = side < 0 ? 0.0f : 768.0f;
            // Multiplying by -side always points inwards from the edge x0, so one list of points
            // serves both curtains: 170 wide at the top, drawn in to 90 at 560.
            Shape drape = polygon({v(x0, 1024), v(x0 + side * -170, 1024), v(x0 + side * -90, 560),
                                   v(x0 + side * -120, 0), v(x0, 0)});
            c.fill(drape, vertical(rgb(0xd81b60), rgb(0x880e4f), 1024, 0));
            for (int f = 1; f < 4; ++f) {
                c.fill(capsule(v(x0 - side * f * 36.0f, 1000), v(x0 - side * f * 22.0f, 30), 5),
                       withAlpha(kWhite, 0.12f));
            }
            // The gold knot sits at the height where the curtain is narrowest, just at its inner
            // edge.
            c.fill(circle(v(x0 - side * 95, 560), 16), kGold);
        }
        Shape valance = roundBox(v(384, 1000), 400, 40, 0);
        // Circles of radius 48 at a step of 96 just touch, which makes an even row of scallops
        // from edge to edge.
        for (int i = 0; i < 9; ++i) valance = unite(valance, circle(v(i * 96.0f, 960), 48));
        c.fill(valance, rgb(0xad1457));
        c.fill(ring(valance, 4), kGold);
        sparkles(c, 12, 40, kWhite, {120, 200, 648, 900});
    }
}

// ---------------------------------------------------------------------------------------------
// Characters

/// The character with her skin, nose, ears and clothes under the worn layers. `holes` cuts the
/// eyes out, for screens that draw the eyes under the character.
void character(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    std::string rig = e.option("rig", "dress");
    // Only the bust scales its sizes by u; the dress-up figure below is laid out in fixed units
    // round the face's x.
    float u = unit(r);
    Rgba outline = darker(kSkinShade, 0.45f);
    // Limbs are joined with unite before they come here, because each call draws an outline round
    // its shape and two separate calls would leave a line across the joint.
    auto skin = [&](const Shape& s) { c.fillOutlined(s, solid(kSkin), outline, outlinePx(c, 3)); };
    if (rig == "dress") {
        float cx = r.face.x;
        // legs and feet (mostly under the gown), arms, then the slip the gowns cover
        skin(unite(capsule(v(cx - 22, 420), v(cx - 30, 110), 16),
                   capsule(v(cx + 22, 420), v(cx + 34, 110), 16)));
        // Upper and lower arm share the elbow's point, so the bend is closed. The numbers differ a
        // little from left to right, which keeps the pose from looking stiff.
        skin(unite(capsule(v(cx - 55, 790), v(cx - 98, 680), 17),
                   capsule(v(cx - 98, 680), v(cx - 113, 575), 15)));
        skin(unite(capsule(v(cx + 53, 790), v(cx + 101, 680), 17),
                   capsule(v(cx + 101, 680), v(cx + 115, 575), 15)));
        // The hands overlap the ends of the forearms. The bracelet's drawer has its own fixed
        // wrist position beside the right one, so moving the arm means moving that too.
        skin(circle(v(cx - 116, 552), 19));
        skin(circle(v(cx + 118, 552), 19));
        c.fill(polygon({v(cx - 50, 800), v(cx + 50, 800), v(cx + 40, 600), v(cx + 120, 140),
                        v(cx - 120, 140), v(cx - 40, 600)}),
               rgb(0xfdf2f8));
        // The neck runs from 785 to 845 and so reaches under the chin, whose head is drawn over it
        // later.
        skin(roundBox(v(cx, 815), r.neckW / 2, 30, 10));
        skin(ellipse(v(cx, 797), 58, 12));
    } else {
        // bust: shoulders in a soft top or bathrobe, neck, then the head
        float neckTop = r.face.y - r.ry * 0.8f, shoulderY = r.face.y - r.ry * 1.35f;
        // The spa's top is a white robe; any other bust wears lilac.
        Rgba top = rig == "spa" ? rgb(0xffffff) : rgb(0xce93d8);
        // Ten units longer at both ends than the gap between head and shoulders, so that those
        // two, drawn later, cover its ends.
        skin(roundBox(v(r.face.x, (neckTop + shoulderY) / 2), r.neckW / 2,
                      (neckTop - shoulderY) / 2 + 10, r.neckW * 0.2f));
        Shape shoulders = roundBox(v(r.face.x, shoulderY - 200 * u), 260 * u, 200 * u, 140 * u);
        skin(intersect(shoulders, roundBox(v(r.face.x, shoulderY - 200 * u), 400 * u, 300 * u, 0)));
        // The neckline is cut from the clothes only. The shoulders were already filled with skin
        // in the same outline, so skin shows in the opening.
        Shape clothes =
            subtract(shoulders, ellipse(v(r.face.x, shoulderY + 20 * u), 120 * u, 90 * u));
        c.fillOutlined(
            clothes,
            vertical(lighter(top, 0.3f), darker(top, 0.08f), shoulderY, shoulderY - 400 * u),
            darker(top, 0.35f), outlinePx(c, 3));
        if (rig == "spa") {
            // The lapels start at the shoulders and each ends 10u past the middle, so they cross;
            // the second one lies on top.
            c.fill(capsule(v(r.face.x - 120 * u, shoulderY - 10 * u),
                           v(r.face.x + 10 * u, shoulderY - 220 * u), 14 * u),
                   rgb(0xf8bbd0));
            c.fill(capsule(v(r.face.x + 120 * u, shoulderY - 10 * u),
                           v(r.face.x - 10 * u, shoulderY - 220 * u), 14 * u),
                   rgb(0xf8bbd0));
        } else {
            for (int i = -3; i <= 3; ++i) {
                // The beads of the trimming drop by 6u for each step away from the middle and so
                // follow the slope of the shoulders.
                c.fill(circle(v(r.face.x + i * 40 * u, shoulderY - 60 * u - std::abs(i) * 6 * u),
                              6 * u),
                       withAlpha(kWhite, 0.7f));
            }
        }
    }
    if (rig == "spa") {
        // hair tucked under the towel shows around the head
        Shape back = ellipse(r.face + v(0, r.ry * 0.12f), r.rx * 1.1f, r.ry * 0.98f);
        // Drawn before the head, which then covers all but a rim about a tenth of its width at the
        // sides.
        c.fillOutlined(back,
                       vertical(rgb(0x8d6e63), rgb(0x5d4037), r.face.y + r.ry, r.face.y - r.ry),
                       rgb(0x3e2723), outlinePx(c, 3));
    }
    // ears, head and cheeks
    for (int s = -1; s <= 1; s += 2) {
        V2 ear = r.face + v(s * r.rx * 0.97f, -r.ry * 0.02f);
        // The ear's centre is just inside the edge of the head. The head is filled after it, so
        // the inner half disappears.
        skin(ellipse(ear, r.rx * 0.14f, r.ry * 0.13f));
        c.fill(ellipse(ear + v(-s * r.rx * 0.02f, 0), r.rx * 0.07f, r.ry * 0.07f), kSkinShade);
    }
    Shape head = ellipse(r.face, r.rx, r.ry);
    // The light spot lies above the middle of the face, and the gradient reaches plain skin colour
    // at the head's half-width.
    c.fillOutlined(head, radial(lighter(kSkin, 0.2f), kSkin, r.face + v(0, r.ry * 0.3f), r.rx),
                   outline, outlinePx(c, 3));
    for (V2 eye : {r.eyeL, r.eyeR}) {
        // A faint flush below each eye that belongs to the skin itself; the blush layer is drawn
        // separately on top of it.
        c.fill(ellipse(eye + v(0, -r.eyeRy * 2.6f), r.eyeRx * 0.85f, r.eyeRy * 0.7f),
               withAlpha(rgb(0xf8a5b8), 0.35f));
    }
    // nose
    V2 nose = v(r.face.x + (r.lips.x - r.face.x) * 0.6f, (r.eyeL.y + r.lips.y) / 2 - r.ry * 0.02f);
    // The box keeps only the lowest part of the small ring, which reads as the underside of a
    // nose.
    c.fill(intersect(ring(circle(nose + v(0, r.ry * 0.04f), r.rx * 0.07f), r.rx * 0.025f),
                     roundBox(nose + v(0, -r.ry * 0.05f), r.rx * 0.1f, r.ry * 0.05f, 0)),
           kSkinShade);
    // eyebrows
    if (rig != "dress") {
        for (V2 eye : {r.eyeL, r.eyeR}) {
            // -1 for the eye left of the face's middle and 1 for the other. Offsets multiplied by
            // it point away from the nose on both sides.
            float side = eye.x < r.face.x ? -1.0f : 1.0f;
            c.fill(
                intersect(ring(ellipse(eye + v(0, r.eyeRy * 1.3f), r.eyeRx * 1.15f, r.eyeRy * 1.6f),
                               r.eyeRy * 0.35f),
                          roundBox(eye + v(side * r.eyeRx * 0.1f, r.eyeRy * 2.4f), r.eyeRx * 1.3f,
                                   r.eyeRy * 0.9f, 0)),
                rgb(0x7b4a3a));
        }
    } else {
        for (V2 eye : {r.eyeL, r.eyeR}) {
            // On the small face a brow is a single thin stroke, higher at its right end for both
            // eyes.
            c.fill(capsule(eye + v(-r.eyeRx * 0.8f, r.eyeRy * 2.0f),
                           eye + v(r.eyeRx * 0.8f, r.eyeRy * 2.2f), 1.4f),
                   rgb(0x7b4a3a));
        }
    }
    if (e.has("holes")) {
        // The holes are cut after all the skin is painted, since a later fill would close them
        // again.
        for (V2 eye : {r.eyeL, r.eyeR}) c.erase(ellipse(eye, r.eyeRx, r.eyeRy));
        for (V2 eye : {r.eyeL, r.eyeR}) {
            // The rim of the hole is drawn anew, as the erasing leaves a bare edge. outlinePx
            // gives pixels while ring wants layer units, hence the division by the scale.
            c.fill(ring(ellipse(eye, r.eyeRx, r.eyeRy), outlinePx(c, 2.5f) / c.pixelsPerUnit()),
                   darker(kSkinShade, 0.4f));
        }
    }
}

void eyeWhites(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    for (V2 eye : {r.eyeL, r.eyeR}) {
        // A slightly larger, darker ellipse lies under the white, so that no gap opens along the
        // edge when this layer shows through the character's eye holes.
        c.fill(grow(ellipse(eye, r.eyeRx, r.eyeRy), 1.5f), rgb(0xe8d6dc));
        // Greyish at the upper edge and white from the middle down, like the shade of the lid on
        // the eye.
        c.fill(ellipse(eye, r.eyeRx, r.eyeRy),
               vertical(rgb(0xf3eef5), kWhite, eye.y + r.eyeRy, eye.y));
    }
}

// Built from the outside in: coloured disc, dark rim, pupil, then the two highlights. Everything
// is a fraction of rad, so the same eye works for all the rigs.
void oneIris(Canvas& c, V2 p, float rad, Rgba col) {
    c.fill(circle(p, rad),
           radial(lighter(col, 0.35f), darker(col, 0.25f), p + v(0, -rad * 0.3f), rad));
    c.fill(ring(circle(p, rad), rad * 0.12f), darker(col, 0.5f));
    c.fill(circle(p, rad * 0.45f), rgb(0x1b1020));
    c.fill(circle(p + v(-rad * 0.35f, rad * 0.35f), rad * 0.25f), withAlpha(kWhite, 0.95f));
    c.fill(circle(p + v(rad * 0.3f, -rad * 0.3f), rad * 0.12f), withAlpha(kWhite, 0.8f));
}

void iris(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    Rgba col = rgb(e.colour);
    std::string side = e.option("side", "both");
    // "left" draws only the left eye and "right" only the right one; with any other value both are
    // drawn.
    if (side != "right") oneIris(c, r.eyeL, r.iris, col);
    if (side != "left") oneIris(c, r.eyeR, r.iris, col);
    int n = static_cast<int>(e.number("item", 0));
    // Each third item gets a star-shaped glint. An entry without an item has 0 here and stays
    // plain, which the first test sees to, as 0 % 3 is 0 too.
    if (n > 0 && n % 3 == 0) {
        for (V2 eye : {r.eyeL, r.eyeR}) {
            c.fill(star(eye + v(r.iris * 0.35f, r.iris * 0.35f), r.iris * 0.35f, r.iris * 0.12f, 4,
                        45),
                   withAlpha(kWhite, 0.9f));
        }
    }
}

void lashes(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    // Length and number follow the item by different remainders, so the looks repeat only after 20
    // items: item 7 has lashes of 0.45 + 0.16 = 0.61 eye heights, and 3 + 3 = 6 of them.
    float len = r.eyeRy * (0.45f + 0.08f * (n % 5));
    int count = 3 + n % 4;
    for (V2 eye : {r.eyeL, r.eyeR}) {
        float side = eye.x < r.face.x ? -1.0f : 1.0f;
        // The box starts at the eye's middle height, so the line follows the upper lid only.
        c.fill(intersect(ring(ellipse(eye, r.eyeRx * 1.02f, r.eyeRy * 1.05f), r.eyeRy * 0.28f),
                         roundBox(eye + v(0, r.eyeRy), r.eyeRx * 1.2f, r.eyeRy, 0)),
               col);
        for (int i = 0; i < count; ++i) {
            // The middle of each of count equal steps: four lashes stand at 0.125, 0.375, 0.625
            // and 0.875 of the way, never right at an end.
            float t = (i + 0.5f) / count;
            // Runs from just past the top of the eye to its outer corner. The second formula is
            // the first mirrored (pi minus the angle), so both eyes sweep away from the nose.
            float a = kPi * (side > 0 ? (0.55f - 0.5f * t) : (0.45f + 0.5f * t));
            V2 base = eye + v(std::cos(a) * r.eyeRx, std::sin(a) * r.eyeRy * 1.02f);
            // The lash does not stand straight off the lid but leans outwards and up by the added
            // amounts.
            V2 dir = v(std::cos(a) * 0.7f + side * 0.5f, std::sin(a) + 0.3f);
            float l = len * (0.7f + 0.6f * t * (side > 0 ? 1 - t : t) * 2);
            c.fill(capsule(base, base + dir * l, r.eyeRy * 0.09f), col);
        }
        // Items 2, 6, 10 and so on carry a gold bead at the outer corner.
        if (n % 4 == 2)
            c.fill(circle(eye + v(side * r.eyeRx * 1.05f, r.eyeRy * 0.6f), r.eyeRy * 0.18f), kGold);
    }
}

void eyeShadow(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    for (V2 eye : {r.eyeL, r.eyeR}) {
        // A raised ellipse with one a little larger than the eye taken out of it, so the colour
        // never covers the eye itself.
        Shape lid =
            subtract(ellipse(eye + v(0, r.eyeRy * 0.55f), r.eyeRx * 1.15f, r.eyeRy * 1.25f),
                     ellipse(eye + v(0, -r.eyeRy * 0.1f), r.eyeRx * 1.02f, r.eyeRy * 1.08f));
        // Strong next to the lashes and fading upwards, so the shadow has no hard upper edge.
        c.fill(lid, vertical(withAlpha(lighter(col, 0.35f), 0.35f), withAlpha(col, 0.85f),
                             eye.y + r.eyeRy * 1.8f, eye.y + r.eyeRy * 0.6f));
        if (n % 2 == 0) {
            // Created anew for each eye from the same seed, so both lids of an even item get the
            // same glitter.
            Dice d{static_cast<unsigned>(n * 31)};
            for (int i = 0; i < 6; ++i) {
                V2 p =
                    eye + v((d.next() - 0.5f) * r.eyeRx * 1.6f, r.eyeRy * (0.9f + d.next() * 0.6f));
                c.fill(circle(p, r.eyeRy * 0.07f), withAlpha(kWhite, 0.9f));
            }
        }
    }
}

void blush(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    // Halfway between eye and mouth, then a tenth of their distance lower: on the makeup face (525
    // + 675) / 2 - 15 = 585.
    float cy = (r.lips.y + r.eyeL.y) / 2 + (r.lips.y - r.eyeL.y) * 0.1f;
    // The makeup's cheeks are a choice the player makes, so there the blush has a firm core
    // that shows on the skin; the dress-up's small face keeps a soft one.
    bool chosen = e.option("rig", "dress") != "dress";
    for (int s = -1; s <= 1; s += 2) {
        V2 p{r.face.x + s * r.rx * 0.6f, cy};
        // Fades to nothing at its edge, so this layer alone has no visible outline.
        c.fill(ellipse(p, r.rx * 0.23f, r.ry * 0.1f),
               radial(withAlpha(col, 0.85f), withAlpha(col, 0.0f), p, r.rx * 0.23f));
        if (chosen) {
            c.fill(ellipse(p, r.rx * 0.17f, r.ry * 0.075f),
                   radial(withAlpha(col, 0.9f), withAlpha(col, 0.55f), p, r.rx * 0.17f));
        }
        // Of every three items one is plain, one has three slanting strokes and one a small heart
        // on the outer side of the cheek.
        if (n % 3 == 1) {
            for (int i = -1; i <= 1; ++i) {
                c.fill(capsule(p + v(i * r.rx * 0.07f - r.rx * 0.02f, -r.ry * 0.03f),
                               p + v(i * r.rx * 0.07f + r.rx * 0.02f, r.ry * 0.03f),
                               r.rx * 0.008f + 0.4f),
                       withAlpha(darker(col, 0.2f), 0.6f));
            }
        } else if (n % 3 == 2) {
            c.fill(heart(p + v(s * r.rx * 0.1f, r.ry * 0.05f), r.rx * 0.08f),
                   withAlpha(lighter(col, 0.2f), 0.8f));
        }
    }
}

void lips(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    Rgba col = rgb(e.colour);
    V2 p = r.lips;
    // The height follows from the width, so the mouth keeps its shape on each rig: 46 gives about
    // 19.
    float w = r.lipsW, h = r.lipsW * 0.42f;
    // Two ellipses side by side leave a dip between their tops, which makes the bow of the upper
    // lip.
    Shape upper = unite(ellipse(p + v(-w * 0.32f, h * 0.22f), w * 0.42f, h * 0.42f),
                        ellipse(p + v(w * 0.32f, h * 0.22f), w * 0.42f, h * 0.42f));
    // Cuts away what hangs more than a quarter of h below the mouth's line, where the lower lip
    // takes over.
    upper = intersect(upper, roundBox(p + v(0, h * 0.3f), w, h * 0.55f, 0));
    Shape lower = intersect(ellipse(p + v(0, -h * 0.05f), w * 0.7f, h * 0.65f),
                            roundBox(p + v(0, -h * 0.5f), w, h * 0.5f, 0));
    // The flat ellipse in the middle joins the two lips at the corners, so the outline goes once
    // round the whole mouth.
    Shape both = unite(upper, unite(lower, ellipse(p, w * 0.72f, h * 0.15f)));
    c.fillOutlined(both, vertical(lighter(col, 0.1f), darker(col, 0.15f), p.y + h, p.y - h),
                   darker(col, 0.45f), outlinePx(c, 2));
    // The line between the lips stays at least 0.6 units thick, or it would vanish on the small
    // dress-up face.
    c.fill(capsule(p + v(-w * 0.6f, 0), p + v(w * 0.6f, 0), std::max(0.6f, h * 0.05f)),
           darker(col, 0.5f));
    gloss(c, p + v(w * 0.1f, -h * 0.35f), w * 0.22f, h * 0.1f, 0.55f);
}

/// Hair in five styles around the rig's head; the face stays clear below the fringe.
void hair(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    // Items 1 to 5 give bun, curls, bob, braids and long straight hair, and then the styles start
    // over; the ornament and its colour change in cycles of their own.
    int style = n % 5;
    Rgba col = rgb(e.colour);
    V2 f = r.face;
    float rx = r.rx, ry = r.ry;
    // The cap of hair over the skull, wider than the head and set higher. Each style adds its own
    // pieces to it.
    Shape crownPart = ellipse(f + v(0, ry * 0.18f), rx * 1.16f, ry * 0.98f);
    Shape mass = crownPart;
    if (style == 0 || style == 4) {  // long, straight or in braids
        mass = unite(mass, roundBox(f + v(0, -ry * 0.55f), rx * 1.2f, ry * 0.9f, rx * 0.4f));
    } else if (style == 1) {  // high bun
        mass = unite(mass, circle(f + v(0, ry * 1.1f), rx * 0.45f));
        mass = unite(mass, roundBox(f + v(0, -ry * 0.15f), rx * 1.12f, ry * 0.5f, rx * 0.3f));
    } else if (style == 2) {  // curls
        for (int i = 0; i < 5; ++i) {
            for (int s = -1; s <= 1; s += 2) {
                mass = unite(
                    mass, circle(f + v(s * rx * (1.0f + 0.06f * (i % 2)), ry * (0.4f - i * 0.38f)),
                                 rx * 0.3f));
            }
        }
    } else {  // bob
        mass = unite(mass, roundBox(f + v(0, -ry * 0.2f), rx * 1.18f, ry * 0.55f, rx * 0.35f));
    }
    // The opening for the face ends 0.55 of ry above the middle, so the hair always covers the top
    // of the forehead.
    Shape faceWindow = intersect(ellipse(f + v(0, -ry * 0.06f), rx * 0.93f, ry * 0.95f),
                                 roundBox(f + v(0, -ry * 0.45f), rx * 1.2f, ry, 0));
    // the hairline: three soft arches of fringe over the forehead
    Shape fringeCut = faceWindow;
    for (int i = -1; i <= 1; ++i) {
        // These ellipses are added to the opening, not to the hair: the middle one raises the
        // hairline to 0.60 of ry, the side ones only to 0.55, and the hair left between them hangs
        // down as fringe.
        fringeCut =
            unite(fringeCut, ellipse(f + v(i * rx * 0.42f, ry * (0.36f - 0.05f * std::abs(i))),
                                     rx * 0.3f, ry * 0.24f));
    }
    // Keeps the long styles from covering the throat, where the neck and the necklace have to
    // show.
    Shape neckCut = roundBox(f + v(0, -ry * 1.5f), r.neckW * 0.75f, ry * 0.7f, r.neckW * 0.3f);
    // All the pieces are joined before anything is cut, so face and neck stay clear whatever the
    // style added.
    Shape shapeAll = subtract(subtract(mass, fringeCut), neckCut);
    Box b = shapeAll.bounds;
    // The gradient spans the bounds of the finished hair, so a bob and long hair both run from
    // light at the top to dark at the tips.
    c.fillOutlined(shapeAll, vertical(lighter(col, 0.18f), darker(col, 0.22f), b.y1, b.y0),
                   darker(col, 0.5f), outlinePx(c, 3));
    for (int i = -1; i <= 1; ++i) {  // strands
        // The strands and the cut with shapeAll go together: without it they could run out into
        // the face opening.
        c.fill(intersect(capsule(f + v(i * rx * 0.3f, ry * 0.95f), f + v(i * rx * 0.5f, ry * 0.62f),
                                 rx * 0.012f + 0.5f),
                         shapeAll),
               withAlpha(darker(col, 0.35f), 0.6f));
    }
    c.fill(
        intersect(ring(ellipse(f + v(-rx * 0.1f, ry * 0.25f), rx * 0.85f, ry * 0.8f), rx * 0.06f),
                  roundBox(f + v(-rx * 0.4f, ry * 0.8f), rx * 0.5f, ry * 0.3f, 0)),
        withAlpha(kWhite, 0.35f));
    // The braids are laid over the long hair. Links 0.26 of ry high follow at steps of 0.22, so
    // each overlaps the one above and its outline shows the plait.
    if (style == 4) {
        for (int s = -1; s <= 1; s += 2) {
            for (int i = 0; i < 6; ++i) {
                V2 p = f + v(s * rx * 1.02f, -ry * (0.2f + i * 0.22f));
                c.fillOutlined(ellipse(p, rx * 0.16f, ry * 0.13f), solid(lighter(col, 0.05f)),
                               darker(col, 0.5f), outlinePx(c, 2));
            }
        }
    }
    // a hair ornament that changes with the item
    V2 clip = f + v(rx * 0.62f, ry * 0.72f);
    // The ornament starts from pink and turns by 36 more with each item, independently of the
    // hair's own colour.
    Rgba gem = hueShift(kHotPink, n * 36.0f);
    if (n % 3 == 0) {
        c.fill(heart(clip, rx * 0.22f), gem);
    } else if (n % 3 == 1) {
        for (int i = 0; i < 5; ++i) {
            float a = i * 2 * kPi / 5;
            c.fill(circle(clip + v(std::cos(a) * rx * 0.08f, std::sin(a) * rx * 0.08f), rx * 0.07f),
                   lighter(gem, 0.3f));
        }
        c.fill(circle(clip, rx * 0.05f), kGold);
    } else {
        c.fill(star(clip, rx * 0.13f, rx * 0.06f, 5), kGold);
    }
    // A ring round the bun, at the same centre as the circle that formed it; if one moves, the
    // other has to follow.
    if (style == 1) c.fill(ring(circle(f + v(0, ry * 1.1f), rx * 0.46f), rx * 0.05f), gem);
}

void earrings(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    // The unit for the whole earring, about 23 on the makeup face and 7 on the dress-up one, so
    // the same five designs serve both.
    float u = r.rx * 0.13f;
    for (int s = -1; s <= 1; s += 2) {
        V2 lobe = r.face + v(s * r.rx * 0.98f, -r.ry * 0.12f);
        // The stud on the lobe is common to all the designs; what hangs from it depends on the
        // item.
        c.fill(circle(lobe, u * 0.25f), kGold);
        switch (n % 5) {
            case 0:
                c.fill(ring(circle(lobe + v(0, -u * 0.9f), u * 0.85f), u * 0.22f), kGold);
                c.fill(circle(lobe + v(0, -u * 1.75f), u * 0.3f), col);
                break;
            case 1:
                c.fill(capsule(lobe, lobe + v(0, -u * 1.1f), u * 0.08f), kGold);
                blob(c,
                     polygon({lobe + v(0, -u * 0.8f), lobe + v(u * 0.5f, -u * 1.5f),
                              lobe + v(0, -u * 2.3f), lobe + v(-u * 0.5f, -u * 1.5f)}),
                     col, 1.5f);
                break;
            case 2:
                c.fill(capsule(lobe, lobe + v(0, -u * 0.7f), u * 0.08f), kGold);
                blob(c, star(lobe + v(0, -u * 1.3f), u * 0.7f, u * 0.3f, 5), col, 1.5f);
                break;
            case 3:
                c.fill(capsule(lobe, lobe + v(0, -u * 0.6f), u * 0.08f), kGold);
                blob(c, heart(lobe + v(0, -u * 1.2f), u * 1.1f), col, 1.5f);
                break;
            default:
                // Three beads at 0.5, 1.1 and 1.7 units below the lobe, ending in a larger one.
                for (int i = 0; i < 3; ++i)
                    c.fill(circle(lobe + v(0, -u * (0.5f + i * 0.6f)), u * 0.28f), col);
                c.fill(circle(lobe + v(0, -u * 2.2f), u * 0.45f), lighter(col, 0.2f));
                break;
        }
        // The same spot suits all the designs, since each has some of its body at about that
        // height below the lobe.
        gloss(c, lobe + v(-u * 0.15f, -u * 1.2f), u * 0.15f, u * 0.12f, 0.7f);
    }
}

void necklace(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    bool dress = e.option("rig", "dress") == "dress";
    // The makeup's bar covers the bust below its top (234.6 in the squeezed layer) and its
    // middle buttons reach 258, so there the necklace sits high, round the base of the neck,
    // with its pendant in the neckline above them.
    V2 neck = dress ? v(r.face.x, 812) : v(r.face.x + 4, r.face.y - r.ry * 1.2f);
    // On the bust the sizes follow the neck's width; on the dress-up figure they are fixed, as
    // that rig's neck is only 26 wide.
    float w = dress ? 40.0f : r.neckW * 0.62f, h = dress ? 28.0f : r.neckW * 0.5f;
    float bead = dress ? w * 0.07f : r.neckW * 0.075f;
    float pendant = dress ? w : r.neckW * 1.05f;
    for (int i = 0; i <= 16; ++i) {
        // The angle runs from 189 to 351 degrees, through the lowest point at 270, so the 17 beads
        // hang as an arc that is open towards the neck.
        float a = kPi * (1.05f + 0.9f * i / 16.0f);
        V2 p = neck + v(std::cos(a) * w, std::sin(a) * h);
        // Gold alternates with a second colour, which is a pale tint of the entry's for odd items
        // and white for even ones.
        c.fill(circle(p, bead), i % 2 ? kGold : (n % 2 ? lighter(col, 0.5f) : kWhite));
    }
    // The pendant's centre lies three bead radii under the lowest bead: 28 + 8.4 = 36.4 below the
    // neck point on the dress-up figure.
    V2 drop = neck + v(0, -h - bead * 3);
    switch (n % 4) {
        case 0:
            blob(c, heart(drop, pendant * 0.4f), col, 1.5f);
            break;
        case 1:
            blob(c, star(drop, pendant * 0.3f, pendant * 0.13f, 5), col, 1.5f);
            break;
        case 2:
            blob(c,
                 polygon({drop + v(0, pendant * 0.2f), drop + v(pendant * 0.2f, 0),
                          drop + v(0, -pendant * 0.3f), drop + v(-pendant * 0.2f, 0)}),
                 col, 1.5f);
            break;
        default:
            blob(c, circle(drop, pendant * 0.2f), col, 1.5f);
            break;
    }
    gloss(c, drop + v(-pendant * 0.06f, pendant * 0.06f), pendant * 0.06f, pendant * 0.04f, 0.8f);
}

void bindi(Canvas& c, const Entry& e, const ArtContext&) {
    // in the layer's units, where the picture sits, so that a miniature draws it alike
    V2 m{static_cast<float>(e.number("x", 0)), static_cast<float>(e.number("y", 0))};
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    // Taken from the entry's size, not the canvas: a thumbnail draws this entry on a canvas of
    // another size, where the canvas's bounds would give a different gem.
    float s = std::min(e.width, e.height) * 0.3f;
    if (n % 3 == 0) {
        blob(c,
             polygon({m + v(0, s * 1.3f), m + v(s * 0.6f, 0), m + v(0, -s * 0.9f),
                      m + v(-s * 0.6f, 0)}),
             col, 1.5f);
    } else if (n % 3 == 1) {
        blob(c, circle(m, s * 0.7f), col, 1.5f);
        c.fill(ring(circle(m, s * 0.9f), s * 0.18f), kGold);
    } else {
        blob(c, star(m, s, s * 0.45f, 6), col, 1.5f);
    }
    gloss(c, m + v(-s * 0.2f, s * 0.25f), s * 0.2f, s * 0.13f, 0.8f);
}

void noseRing(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = rigOf(e);
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    V2 nostril = v(r.face.x + r.rx * 0.14f, (r.eyeL.y + r.lips.y) / 2 - r.ry * 0.1f);
    // The ring's radius grows over four items from 0.060 to 0.084 of the face's half-width.
    float rad = r.rx * (0.06f + 0.008f * (n % 4));
    // A small circle at the nostril is taken out of the ring, so it looks as if it went through
    // the skin there.
    c.fill(intersect(ring(circle(nostril + v(rad * 0.3f, -rad * 0.7f), rad), rad * 0.25f),
                     subtract(roundBox(nostril, rad * 3, rad * 3, 0), circle(nostril, rad * 0.3f))),
           kGold);
    blob(c, circle(nostril + v(rad * 0.6f, -rad * 1.6f), rad * 0.35f), col, 1);
    // Even items fill that gap with a stud in the gem's colour.
    if (n % 2 == 0) c.fill(circle(nostril, rad * 0.3f), col);
}

// Returns a paint, that is, a function that gives the colour at a point; it holds copies of its
// settings, as it is called after this function has returned.
Paint pattern(Rgba base, int n, float scale) {
    int kind = n % 5;
    return [=](V2 p) {
        float s = 22.0f * scale;
        float gx = p.x / s, gy = p.y / s;
        // The place within the cell, from -0.5 to 0.5 with 0 in its middle. floor and not a cast,
        // so that cells left of or below zero are no different.
        float fx = gx - std::floor(gx) - 0.5f, fy = gy - std::floor(gy) - 0.5f;
        switch (kind) {
            case 1:  // polka dots
                // The square root of 0.06 is about 0.245, so a dot has a radius of about 5.4 units
                // in a cell of 22.
                return fx * fx + fy * fy < 0.06f ? lighter(base, 0.6f) : base;
            case 2:  // soft stripes
                // The stripes repeat every two cells and are half a cell wide; adding a share of y
                // slants them.
                return std::fmod(std::fabs(p.x + p.y * 0.3f), 2 * s) < s * 0.5f
                           ? lighter(base, 0.28f)
                           : base;
            case 3: {  // tiny diamonds
                // The sum of the two distances gives a diamond where a sum of squares would give a
                // circle.
                return std::fabs(fx) + std::fabs(fy) < 0.18f ? lighter(kGold, 0.3f) : base;
            }
            case 4:  // plaid-like checks
                return (std::fabs(fx) < 0.12f || std::fabs(fy) < 0.12f) ? darker(base, 0.12f)
                                                                        : base;
            default:
                return base;
        }
    };
}

void gown(Canvas& c, const Entry& e, const ArtContext&) {
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    float cx = kDressRig.face.x;
    float hem = 160, waist = 600;  // the hem stops above the shoes
    // Three widths of skirt: 160 for item 1, 190 for item 2, 130 for item 3, and so on in turn.
    float flare = 130 + 30 * (n % 3);
    // skirt, with a scalloped hem
    Shape skirt =
        polygon({v(cx - 48, waist + 10), v(cx + 48, waist + 10), v(cx + flare, hem + 40),
                 v(cx + flare + 10, hem), v(cx - flare - 10, hem), v(cx - flare, hem + 40)});
    for (int i = 0; i < 8; ++i) {
        float x = cx - flare + (i + 0.5f) * (2 * flare / 8);
        // The eight circles are each 2 larger than half their step, so neighbours overlap and the
        // hem has no gaps: at a flare of 160 the step is 40 and the radius 22.
        skirt = unite(skirt, circle(v(x, hem + 4), flare / 8 + 2));
    }
    Shape bodice =
        polygon({v(cx - 52, 795), v(cx + 52, 795), v(cx + 40, waist), v(cx - 40, waist)});
    Shape sleeves = unite(ellipse(v(cx - 62, 778), 26, 22), ellipse(v(cx + 62, 778), 26, 22));
    Rgba edge = darker(col, 0.45f);
    float px = outlinePx(c, 3);
    c.fillOutlined(skirt, pattern(col, n, 1.0f), edge, px);
    for (int i = 1; i < 6; ++i) {  // folds
        float t = i / 6.0f;
        // The folds start close together at the waist and spread evenly to the hem, following the
        // flare of this item.
        c.fill(capsule(v(cx - 40 + 80 * t, waist - 10), v(cx - flare + 2 * flare * t, hem + 30), 3),
               withAlpha(darker(col, 0.2f), 0.35f));
    }
    // Drawn after the skirt, whose top reaches 10 units above the waist, so the bodice covers the
    // join.
    c.fillOutlined(bodice, vertical(lighter(col, 0.2f), col, 795, waist), edge, px);
    c.fillOutlined(sleeves, solid(lighter(col, 0.25f)), edge, px);
    // neckline, sash and trimmings
    c.fill(ellipse(v(cx, 800), 36, 16), kSkin);
    // The sash then covers the bodice's lower edge.
    c.fill(roundBox(v(cx, waist + 8), 46, 10, 6), n % 2 ? kGold : lighter(col, 0.55f));
    if (n % 4 != 1) blob(c, heart(v(cx, waist + 10), 22), n % 2 ? lighter(col, 0.6f) : kGold, 1.5f);
    c.fill(ring(skirt, 6), withAlpha(lighter(col, 0.55f), 0.8f));
    Dice d{static_cast<unsigned>(n * 97)};
    for (int i = 0; i < 12; ++i) {
        V2 p{cx + (d.next() - 0.5f) * flare * 1.4f, hem + 60 + d.next() * 300};
        // distance is negative inside the skirt, so a star is drawn only where its centre is more
        // than 8 units from the edge and its points, 7 long, stay on the cloth. The others are
        // dropped, so a narrow skirt may carry fewer than 12.
        if (skirt.distance(p) < -8) c.fill(star(p, 7, 3, 4, 45), withAlpha(kWhite, 0.85f));
    }
}

void bracelet(Canvas& c, const Entry& e, const ArtContext&) {
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    // A fixed point on the figure's right forearm, which ends at about the same place in
    // character.
    V2 wrist = v(kDressRig.face.x + 114, 580);
    for (int i = 0; i < 10; ++i) {
        float a = i * 2 * kPi / 10;
        V2 p = wrist + v(std::cos(a) * 15, std::sin(a) * 6);
        // Only the beads at the back of the wrist, the upper part of the flat ellipse. Those in
        // front come further down, so that they lie over the band.
        if (std::sin(a) > -0.2f) c.fill(circle(p, 4.2f), i % 2 ? kGold : col);
    }
    c.fill(intersect(ring(ellipse(wrist, 15, 6), 3.5f), roundBox(wrist + v(0, -4), 20, 6, 0)),
           kGold);
    for (int i = 0; i < 5; ++i) {
        // From 198 to 342 degrees: the lower half of the ellipse, which is the side turned to the
        // viewer.
        float a = kPi * (1.1f + i * 0.2f);
        c.fill(circle(wrist + v(std::cos(a) * 15, std::sin(a) * 6), 4.5f),
               i % 2 ? col : lighter(col, 0.5f));
    }
    if (n % 2 == 0) blob(c, heart(wrist + v(0, -12), 12), col, 1.2f);
}

void shoes(Canvas& c, const Entry& e, const ArtContext&) {
    int n = itemOf(e);
    Rgba col = rgb(e.colour);
    float cx = kDressRig.face.x;
    for (int s = -1; s <= 1; s += 2) {
        // The right shoe is 4 further out, as the figure's right leg is: the feet end at -30 and
        // +34 from the middle, the shoes sit at -36 and +40.
        V2 p = v(cx + s * 36 + (s > 0 ? 4 : 0), 104);
        Shape shoe =
            unite(ellipse(p + v(s * 10, 0), 30, 15), roundBox(p + v(-s * 16, 8), 16, 14, 8));
        shaded(c, shoe, col, 2.5f);
        c.fill(roundBox(p + v(-s * 24, -12), 4, 12, 2), darker(col, 0.35f));
        if (n % 3 == 0) {
            c.fill(heart(p + v(s * 10, 10), 14), lighter(col, 0.5f));
        } else if (n % 3 == 1) {
            c.fill(circle(p + v(s * 8, 8), 6), kGold);
        } else {
            c.fill(unite(ellipse(p + v(s * 2, 10), 8, 5), ellipse(p + v(s * 18, 10), 8, 5)),
                   lighter(col, 0.55f));
        }
        gloss(c, p + v(s * 12, 6), 12, 3, 0.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Spa face parts

V2 centreOf(const Canvas& c) {
    Box b = c.bounds();
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

void browHair(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    V2 m = centreOf(c);
    // Multiplies the x offsets, so the hair bends to one side or to its mirror image; anything but
    // "left" leans right.
    float lean = e.option("lean", "left") == "left" ? -1.0f : 1.0f;
    float h = (b.y1 - b.y0) * 0.42f;
    Rgba col = rgb(e.colour);
    // The two strokes share their middle point, which puts a slight bend in the hair; the upper
    // one is thinner, like a tip.
    c.fill(capsule(m + v(-lean * 3, -h), m + v(lean * 4, 0), 1.6f), col);
    c.fill(capsule(m + v(lean * 4, 0), m + v(lean * 1, h), 1.4f), col);
}

void pimple(Canvas& c, const Entry& e, const ArtContext&) {
    V2 m = centreOf(c);
    Box b = c.bounds();
    float r = (b.x1 - b.x0) * 0.4f;
    Rgba col = rgb(e.colour);
    // The inflamed patch fades outwards but keeps a little colour at its edge; the smaller solid
    // disc marks the head.
    c.fill(circle(m, r), radial(lighter(col, 0.25f), withAlpha(col, 0.2f), m, r));
    c.fill(circle(m + v(0, r * 0.1f), r * 0.5f), col);
    c.fill(circle(m + v(-r * 0.2f, r * 0.3f), r * 0.18f), withAlpha(kWhite, 0.8f));
}

void dots(Canvas& c, const Entry& e, const ArtContext&) {
    V2 m = centreOf(c);
    Box b = c.bounds();
    float s = (b.x1 - b.x0) * 0.5f;
    Rgba col = rgb(e.colour);
    // Fixed places as shares of half the picture's width. The farthest are 0.45 out and the dots
    // 0.16 in radius, so all stay inside the picture.
    V2 spots[] = {{-0.4f, 0.3f}, {0.35f, 0.4f}, {0.1f, -0.1f}, {-0.3f, -0.45f}, {0.45f, -0.35f}};
    for (V2 p : spots) c.fill(circle(m + p * s, s * 0.16f), col);
}

void darkCircle(Canvas& c, const Entry& e, const ArtContext&) {
    V2 m = centreOf(c);
    Box b = c.bounds();
    float w = (b.x1 - b.x0) * 0.46f, h = (b.y1 - b.y0) * 0.5f;
    Rgba col = rgb(e.colour);
    // Taking a higher ellipse out of the first leaves a crescent under the eye, thickest in the
    // middle and thin at the corners.
    Shape crescent = subtract(ellipse(m + v(0, h * 0.3f), w, h * 0.95f),
                              ellipse(m + v(0, h * 0.8f), w * 0.95f, h * 0.9f));
    c.fill(crescent, radial(withAlpha(col, 0.75f), withAlpha(col, 0.3f), m, w));
}

void faceMask(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = kSpaRig;
    Rgba col = rgb(e.colour);
    Shape mask = ellipse(r.face + v(0, 10), r.rx * 0.95f, r.ry * 0.9f);
    // The box ends about 160 above the face's middle, at 810, while the ellipse alone would reach
    // 880. The mask therefore stops flat across the forehead.
    mask = intersect(mask, roundBox(r.face + v(0, -60), r.rx, r.ry * 0.9f, 0));
    // The openings are larger than the eyes and the mouth themselves, so bare skin shows round
    // them as it does with a real mask.
    for (V2 eye : {r.eyeL, r.eyeR})
        mask = subtract(mask, ellipse(eye, r.eyeRx * 1.25f, r.eyeRy * 1.45f));
    mask = subtract(mask, ellipse(r.lips, r.lipsW * 0.95f, r.lipsW * 0.5f));
    c.fill(mask, vertical(lighter(col, 0.3f), col, r.face.y + r.ry, r.face.y - r.ry));
    Dice d{static_cast<unsigned>(e.colour)};
    for (int i = 0; i < 40; ++i) {
        V2 p = r.face + v((d.next() - 0.5f) * r.rx * 1.6f, (d.next() - 0.6f) * r.ry * 1.5f);
        // Lumps are kept only where they lie more than 10 units inside the mask. One that is
        // dropped takes no size from the dice, so a change to the outline reshuffles those after
        // it.
        if (mask.distance(p) < -10)
            c.fill(circle(p, 4 + d.next() * 8), withAlpha(lighter(col, 0.5f), 0.6f));
    }
    if (e.has("slices")) {
        for (V2 p : {r.face + v(-120, -90), r.face + v(130, -80), r.face + v(0, 180)}) {
            c.fill(circle(p, 22), withAlpha(rgb(0xc5e1a5), 0.9f));
        }
    }
}

void dirt(Canvas& c, const Entry& e, const ArtContext&) {
    const Rig& r = kSpaRig;
    Rgba col = rgb(e.colour);
    // The seed is fixed and the colour plays no part in the layout, so dirt entries that differ
    // only in colour have their patches in the same places.
    Dice d{77};
    Shape face = ellipse(r.face + v(0, 10), r.rx * 0.9f, r.ry * 0.86f);
    for (int i = 0; i < 46; ++i) {
        V2 p = r.face + v((d.next() - 0.5f) * r.rx * 1.7f, (d.next() - 0.45f) * r.ry * 1.6f);
        float rad = 8 + d.next() * 26;
        // True near the lips as well. A patch's centre keeps 55 from each of the three points, and
        // with a radius of at most 34 its edge stays at least 21 away.
        bool nearEye =
            length(p - r.eyeL) < 55 || length(p - r.eyeR) < 55 || length(p - r.lips) < 55;
        // The patch has to fit inside the face with its whole radius, so a large one is dropped
        // near the edge where a small one would be drawn.
        if (face.distance(p) < -rad && !nearEye) {
            c.fill(ellipse(p, rad, rad * (0.6f + d.next() * 0.4f)),
                   radial(withAlpha(col, 0.42f), withAlpha(col, 0.12f), p, rad));
        }
    }
}

void towelWrap(Canvas& c, const Entry& e, const ArtContext&) {
    Rgba col = rgb(e.colour);
    const Rig& r = kSpaRig;
    // a turban over the hair: its lower edge arches over the forehead, clear of brows and spots
    Shape band = subtract(ellipse(r.face + v(0, r.ry * 0.2f), r.rx * 1.1f, r.ry * 1.02f),
                          ellipse(v(r.face.x, 525), r.rx * 1.6f, 338));
    Box b = band.bounds;
    // At the middle the band runs from 863, where the cutting ellipse ends (525 + 338), up to
    // about 949; the gradient is set a little wider, from there down to 850.
    c.fillOutlined(band, vertical(kWhite, col, b.y1, 850), darker(col, 0.35f), outlinePx(c, 3));
    for (int i = -3; i <= 3; ++i) {
        c.fill(
            intersect(capsule(v(r.face.x + i * 58.0f, 870), v(r.face.x + i * 50.0f + 25, 950), 4),
                      band),
            withAlpha(darker(col, 0.12f), 0.7f));
    }
    // The knot is drawn last and a little off the middle, so it covers the upper ends of some
    // folds.
    Shape knot =
        unite(ellipse(v(r.face.x + 70, 935), 62, 30), ellipse(v(r.face.x + 20, 940), 40, 26));
    c.fillOutlined(knot, vertical(kWhite, col, 966, 905), darker(col, 0.35f), outlinePx(c, 3));
}

void waterDrop(Canvas& c, const Entry& e, const ArtContext&) {
    V2 m = centreOf(c);
    Box b = c.bounds();
    float r = (b.x1 - b.x0) * 0.38f;
    Rgba col = rgb(e.colour);
    // The triangle starts where the circle is wide and ends 1.5r above the middle, so together
    // they make a drop with a point.
    Shape drop = unite(
        circle(m + v(0, -r * 0.3f), r),
        polygon({m + v(-r * 0.85f, -r * 0.1f), m + v(0, r * 1.5f), m + v(r * 0.85f, -r * 0.1f)}));
    c.fillOutlined(drop, radial(lighter(col, 0.6f), col, m + v(-r * 0.3f, 0), r * 1.4f),
                   darker(col, 0.3f), 1.5f);
    gloss(c, m + v(-r * 0.35f, -r * 0.05f), r * 0.22f, r * 0.35f, 0.8f);
}

void starMarker(Canvas& c, const Entry& e, const ArtContext&) {
    V2 m = centreOf(c);
    Box b = c.bounds();
    float r = (b.x1 - b.x0) * 0.46f;
    shaded(c, star(m, r, r * 0.45f, 5), rgb(e.colour), 2);
}

// ---------------------------------------------------------------------------------------------
// Spa tools (drawn in picture-local units: the picture centre is (0, 0))

void jar(Canvas& c, const Entry& e, const ArtContext& ctx) {
    // The positions below are counted from (0, 0), so the entry must not carry an x or y: those
    // would move the canvas's origin while the jar stayed where it is.
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    Shape body = roundBox(v(0, -h * 0.12f), w * 0.42f, h * 0.3f, w * 0.12f);
    Shape lid = roundBox(v(0, h * 0.27f), w * 0.45f, h * 0.12f, w * 0.08f);
    c.shadow(body, v(0, -4), 6, 0.3f);
    // The jar itself is always white; the entry's colour goes to the band and the lid.
    shaded(c, body, kWhite, 2.5f);
    c.fill(roundBox(v(0, -h * 0.12f), w * 0.42f, h * 0.12f, 0), col);
    shaded(c, lid, col, 2.5f);
    c.fill(ellipse(v(0, h * 0.39f), w * 0.3f, h * 0.05f), lighter(col, 0.6f));
    gloss(c, v(-w * 0.2f, -h * 0.0f), w * 0.06f, h * 0.14f, 0.6f);
    if (!e.label.empty()) {
        ctx.lettering->drawFitted(c, e.label, v(0, -h * 0.12f), static_cast<int>(h * 0.16f),
                                  static_cast<int>(w * 0.7f), kWhite, darker(col, 0.5f), 1);
    }
}

void applier(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    // the working pad sits at the picture centre, where the hit marker follows it
    Shape handle = capsule(v(w * 0.05f, -h * 0.08f), v(w * 0.32f, -h * 0.44f), w * 0.1f);
    shaded(c, handle, rgb(0xe1bee7), 2);
    // The pad goes over the handle's upper end and hides the joint.
    Shape pad = ellipse(v(0, h * 0.05f), w * 0.36f, h * 0.22f);
    shaded(c, pad, col, 2.5f);
    c.fill(ellipse(v(0, h * 0.12f), w * 0.26f, h * 0.1f), withAlpha(lighter(col, 0.6f), 0.9f));
}

void showerHead(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    // held at its lower right (anchor 0.9, 0.1); the head is up near the top, spraying down
    V2 grip = v(w * 0.4f, -h * 0.4f), head = v(-w * 0.01f, h * 0.29f);
    // The handle ends behind the head, which is drawn after it.
    shaded(c, capsule(grip, head + v(w * 0.06f, -h * 0.04f), w * 0.07f), rgb(0xe0e0e0), 2);
    c.fill(capsule(grip + v(-w * 0.02f, h * 0.05f), grip + v(-w * 0.12f, h * 0.2f), w * 0.06f),
           rgb(0xb0bec5));
    Shape face = ellipse(head, w * 0.22f, h * 0.15f);
    shaded(c, face, col, 2.5f);
    c.fill(ellipse(head + v(0, -h * 0.03f), w * 0.16f, h * 0.09f), lighter(col, 0.5f));
    for (int i = -2; i <= 2; ++i) {
        for (int j = -1; j <= 1; ++j) {
            // Five columns and three rows of small holes, placed from the head's middle so that
            // they move with it.
            c.fill(circle(head + v(i * w * 0.055f, -h * 0.03f + j * h * 0.035f), w * 0.012f),
                   darker(col, 0.35f));
        }
    }
    for (int i = -2; i <= 2; ++i) {
        // The jets are 0.06 of the width apart at the head and 0.09 at their ends, so the water
        // fans out.
        c.fill(capsule(head + v(i * w * 0.06f, -h * 0.16f), head + v(i * w * 0.09f, -h * 0.32f),
                       w * 0.012f),
               withAlpha(rgb(0x81d4fa), 0.9f));
    }
}

void towelFolded(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    bool roll = e.has("roll");
    if (roll) {
        for (int i = 0; i < 2; ++i) {
            // Each roll is 0.34 of the height high and the step between them is the same, so the
            // two lie on each other without a gap.
            Shape r = roundBox(v(0, -h * 0.18f + i * h * 0.34f), w * 0.42f, h * 0.17f, h * 0.17f);
            shaded(c, r, i ? lighter(col, 0.3f) : col, 2.5f);
            c.fill(ring(circle(v(w * 0.3f, -h * 0.18f + i * h * 0.34f), h * 0.1f), 3),
                   darker(col, 0.3f));
        }
        return;
    }
    Shape cloth = roundBox(v(0, 0), w * 0.44f, h * 0.4f, w * 0.1f);
    c.shadow(cloth, v(0, -4), 6, 0.3f);
    shaded(c, cloth, col, 2.5f);
    for (int i = -2; i <= 2; ++i)
        c.fill(roundBox(v(i * w * 0.16f, 0), 2, h * 0.36f, 1), withAlpha(kWhite, 0.45f));
    c.fill(roundBox(v(0, -h * 0.28f), w * 0.44f, h * 0.05f, 2), lighter(col, 0.55f));
}

void plate(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    Shape dish = ellipse(v(0, 0), w * 0.47f, h * 0.42f);
    c.shadow(dish, v(0, -4), 6, 0.3f);
    shaded(c, dish, col, 2.5f);
    c.fill(ellipse(v(0, h * 0.04f), w * 0.34f, h * 0.26f), lighter(col, 0.5f));
}

void cucumber(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    // The shorter side sets the radius, so the slice stays round on a picture that is not square.
    float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.45f;
    V2 m = centreOf(c);
    Rgba col = rgb(e.colour);
    c.fillOutlined(circle(m, r), solid(darker(col, 0.25f)), darker(col, 0.55f), outlinePx(c, 2));
    c.fill(circle(m, r * 0.85f), radial(lighter(col, 0.6f), lighter(col, 0.2f), m, r * 0.85f));
    for (int i = 0; i < 7; ++i) {
        float a = i * 2 * kPi / 7;
        // Seven seeds on a circle at 0.45 of the radius; the ellipses all stand upright and are
        // not turned towards the middle.
        c.fill(
            ellipse(m + v(std::cos(a) * r * 0.45f, std::sin(a) * r * 0.45f), r * 0.08f, r * 0.12f),
            rgb(0xf1f8e9));
    }
    gloss(c, m + v(-r * 0.35f, r * 0.35f), r * 0.2f, r * 0.12f, 0.5f);
}

/// Long tools held at the right; the working tip sits where the screens put the hit marker.
void longTool(Canvas& c, const Entry& e, const ArtContext&) {
    Rgba col = rgb(e.colour);
    // The tip comes from the entry, so the picture can be matched to the place where a screen
    // tests for hits; without the options it lies 60 units left of the middle.
    V2 tip = v(static_cast<float>(e.number("tipx", -60)), static_cast<float>(e.number("tipy", 0)));
    Box b = c.bounds();
    // The held end is near the right edge and a little below the middle, so a tool with its tip at
    // y 0 slopes up towards it.
    V2 end = v(b.x1 - 14, -(b.y1 - b.y0) * 0.2f);
    std::string kind = e.option("tool", "stick");
    if (kind == "tweezers") {
        // The two arms are apart at the held end and nearly meet at the tip; the grip drawn after
        // them covers where they join.
        shaded(c, polygon({end + v(0, 10), tip + v(6, 3), tip + v(4, 0), end + v(0, 2)}),
               rgb(0xcfd8dc), 2);
        shaded(c, polygon({end + v(0, -2), tip + v(4, -1), tip + v(6, -4), end + v(0, -10)}),
               rgb(0xb0bec5), 2);
        shaded(c, roundBox(end + v(-20, 0), 22, 12, 6), col, 2);
        return;
    }
    // The handle starts 18 % of the way from the tip, and the thin shaft drawn later runs to 20 %,
    // so the two overlap and no gap can open.
    shaded(c, capsule(tip + (end - tip) * 0.18f, end, 9), col, 2.5f);
    c.fill(capsule(tip + (end - tip) * 0.6f, end + v(-6, 0), 5), lighter(col, 0.4f));
    if (kind == "loop") {
        c.fill(capsule(tip, tip + (end - tip) * 0.2f, 3), rgb(0x90a4ae));
        c.fill(ring(circle(tip, 7), 3), rgb(0x90a4ae));
    } else if (kind == "wand") {
        c.fill(capsule(tip, tip + (end - tip) * 0.2f, 4), rgb(0xeceff1));
        c.fill(circle(tip, 9), rgb(0xb39ddb));
        c.fill(star(tip, 8, 3.5f, 4, 45), withAlpha(kWhite, 0.9f));
    } else {
        // Every other kind, the default "stick" among them, ends in a small round head.
        c.fill(capsule(tip, tip + (end - tip) * 0.2f, 3), rgb(0x90a4ae));
        c.fill(circle(tip, 5), rgb(0xfafafa));
    }
}

void lotion(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    Shape bottle = roundBox(v(0, -h * 0.12f), w * 0.36f, h * 0.33f, w * 0.16f);
    shaded(c, bottle, col, 2.5f);
    shaded(c, roundBox(v(0, h * 0.27f), w * 0.14f, h * 0.08f, 4), kWhite, 2);
    shaded(c, roundBox(v(w * 0.08f, h * 0.39f), w * 0.18f, h * 0.04f, 3), kWhite, 2);
    // A pale patch with a heart stands in for a label; the entry's own label is not lettered on
    // this one.
    c.fill(roundBox(v(0, -h * 0.12f), w * 0.27f, h * 0.14f, 8), withAlpha(kWhite, 0.85f));
    c.fill(heart(v(0, -h * 0.1f), w * 0.22f), kHotPink);
    gloss(c, v(-w * 0.2f, h * 0.02f), w * 0.05f, h * 0.12f, 0.5f);
    (void)ctx;
}

void steamer(Canvas& c, const Entry& e, const ArtContext&) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    Rgba col = rgb(e.colour);
    Shape base = roundBox(v(0, -h * 0.25f), w * 0.4f, h * 0.2f, w * 0.12f);
    Shape dome = ellipse(v(0, h * 0.02f), w * 0.32f, h * 0.16f);
    Shape nozzle = capsule(v(0, h * 0.1f), v(w * 0.05f, h * 0.35f), w * 0.07f);
    // Drawn from the back: nozzle, then the dome over its foot, then the base over the lower part
    // of the dome.
    shaded(c, nozzle, kWhite, 2);
    shaded(c, dome, lighter(col, 0.4f), 2.5f);
    shaded(c, base, col, 2.5f);
    c.fill(circle(v(-w * 0.2f, -h * 0.25f), w * 0.05f), kGold);
    c.fill(roundBox(v(w * 0.1f, -h * 0.25f), w * 0.16f, h * 0.04f, 3), withAlpha(kWhite, 0.8f));
    for (int i = 0; i < 3; ++i) {
        // Each puff is further right, higher and larger than the last, so the steam drifts off and
        // spreads.
        c.fill(circle(v(w * (0.05f + 0.05f * i), h * (0.38f + 0.04f * i)), w * (0.05f + 0.02f * i)),
               withAlpha(kWhite, 0.7f));
    }
}

// ---------------------------------------------------------------------------------------------
// Miniatures and composites

/// Where a picture's content shows (in layer units): its pixels of half opacity or more, within
/// the pixel columns [from, to). Soft glows fade out past it.
Box contentBox(const Canvas& c, int from, int to) {
    // Starts inside out: the first pixel found sets all four limits at once, and x1 stays -1 if
    // there is none.
    int x0 = c.width(), y0 = c.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = from; x < to; ++x) {
            if (c.at(x, y).a >= 0.5f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    Box b = c.bounds();
    // With nothing opaque enough the whole picture counts as content, so callers never get an
    // empty or inverted box.
    if (x1 < 0) return b;
    float k = c.pixelsPerUnit();
    // Pixel rows count down from the top while y grows upwards, so the two swap; + 1 takes in the
    // far edge of the last pixel. At one pixel per unit in a picture 100 high, rows 10 to 19
    // become y 80 to 90.
    return {b.x0 + x0 / k, b.y1 - (y1 + 1) / k, b.x0 + (x1 + 1) / k, b.y1 - y0 / k};
}

/// What a thumbnail shows of its worn picture.
enum class Shows {
    Whole,
    LeftOne,  ///< eyes, cheeks and shoes come in pairs: one, as large as the plate takes it
    Pair,     ///< earrings: the two side by side, without the face between them
};

/// The figure's pictures an item is shown on in its thumbnail, under it.
using Under = std::array<const char*, 4>;
/// Lashes and shadow sit on the makeup princess's eye: its white and her own iris.
constexpr Under kOnTheEye{"Eye-White-Part.png", "Eye-Ball.png"};
/// Hair sits on the makeup princess as she starts.
constexpr Under kOnThePrincess{"makeup_Character.png", "Eye-White-Part.png", "Eye-Ball.png",
                               "Lips 1_Use.png"};

// One row of the table below. Both patterns take the same item number, and a thumbnail finds its
// row by comparing its own file name with the first pattern filled in.
struct ThumbSource {
    const char* thumb;  // the thumbnail pattern
    const char* worn;   // the worn picture pattern
    Shows shows;
    /// Thin items are drawn this many thumbnail pixels bolder all round, so that they read as
    /// shapes and not as strokes.
    float boldPx = 0;
    /// What the item is drawn on (none: the plate alone).
    Under under{};
    /// The shares of the item's width (about its middle) and height (from its lowest point
    /// up) shown: a necklace's pendant and the chain it hangs from, whose ends leave the plate.
    V2 shown{1, 1};
};

// Thumbnail patterns and the worn pictures they show, as the screens pair them.
constexpr ThumbSource kThumbSources[] = {
    {"Lence %d_Penal.png", "Lence %d_Use.png", Shows::LeftOne},
    {"Eye Lash %d_Penal.png", "Eye Lash %d_Use.png", Shows::LeftOne, 2.0f, kOnTheEye},
    {"Eye Shadow %d_Penal.png", "Eye Shadow %d_Use.png", Shows::LeftOne, 0, kOnTheEye},
    {"Hair %d_Penal.png", "makeupHair %d_Use.png", Shows::Whole, 0, kOnThePrincess},
    {"Lip %d_Penal.png", "Lips %d_Use.png", Shows::Whole},
    {"Blusher %d_Penal.png", "Blusher %d_Use.png", Shows::LeftOne},
    {"Earing %d_Penal.png", "Earing %d_Use.png", Shows::Pair, 2.5f},
    {"neckless_panel_%d.png", "Neckless %d_Use.png", Shows::Whole, 2.5f, {}, {0.72f, 0.7f}},
    {"Makeup_Bindi %d_Penal.png", "Makeup_Bindi %d_Use.png", Shows::Whole},
    {"Makeup_Nose Ring %d_Penal.png", "Makeup_Nose Ring %d_Use.png", Shows::Whole, 1.5f},
    {"Dress %d_Penal.png", "Dress %d_Use.png", Shows::Whole},
    {"Braclate %d_Penal.png", "Braclate %d_Use.png", Shows::Whole},
    {"Shoe_panel_%d.png", "Shoe %d_use.png", Shows::LeftOne},
};

// The pattern must hold exactly one %d, as the table's do. A name longer than 127 characters would
// be cut, not written past the buffer.
std::string formatItem(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

/// A plate of one flat colour that the item stands out on: a pale tint of it, or for a pale
/// item (white hair, a light bead) a deeper one.
Rgba plateColour(Rgba item) {
    const float luma = 0.3f * item.r + 0.59f * item.g + 0.11f * item.b;
    // White has a luma of 1 and gets the pink plate, because a tint of white would hide it. The
    // gold of the palette has about 0.79 and gets a pale tint of itself.
    return luma > 0.85f ? lighter(kPink, 0.3f) : lighter(item, 0.78f);
}

/// A thumbnail: the worn picture's item as large as its plate takes it, on a plate of one flat
/// colour in a gold rim, so that nothing but the item stands out on it. The plate fills the
/// picture (or its body), which the manifest shapes to the item; the item reaches to 3 px of
/// the plate's edge, drawn on the figure's part it sits on where it has one, and bolder where
/// it is thin.
void thumb(Canvas& c, const Entry& e, const ArtContext& ctx) {
    int n = itemOf(e);
    const ThumbSource* source = nullptr;
    for (const ThumbSource& s : kThumbSources) {
        // The file name and the item option have to agree: when the name is not the pattern with
        // this item's number, no row is found and only the plate is drawn.
        if (formatItem(s.thumb, n) == e.file) source = &s;
    }
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    V2 m = centreOf(c);
    Rgba col = rgb(e.colour);
    Shape plate = roundBox(m, w / 2 - 4, h / 2 - 4, std::min(w, h) * 0.2f);
    c.shadow(plate, v(0, -3), 4, 0.3f);
    c.fill(grow(plate, 3), withAlpha(kGold, 0.92f));
    c.fill(plate, plateColour(col));
    // The worn picture is found by name among the entries, so its thumbnail follows each change to
    // it without an edit here.
    const Entry* worn = source ? ctx.find(formatItem(source->worn, n)) : nullptr;
    if (worn == nullptr) return;
    std::vector<const Entry*> layers;
    for (const char* name : source->under) {
        // Places not filled in the table are null and are skipped, as is a part that the context
        // does not know.
        if (const Entry* part = name ? ctx.find(name) : nullptr) layers.push_back(part);
    }
    // The worn item has to be last: the code below takes the last layer for the item and all
    // before it for what it sits on.
    layers.push_back(worn);
    // the item (on what it sits on) as worn, in the worn picture's own frame
    const auto drawItem = [&](Canvas& into) {
        for (const Entry* layer : layers) drawInto(into, *layer, ctx);
    };
    const V2 wornAt{static_cast<float>(worn->number("x", 0)),
                    static_cast<float>(worn->number("y", 0))};
    // Two drawings at the worn size serve only for measuring: full holds the item alone, onFigure
    // the item together with the parts under it.
    Canvas full(worn->width, worn->height, wornAt);
    drawInto(full, *worn, ctx);
    Canvas onFigure(worn->width, worn->height, wornAt);
    drawItem(onFigure);
    // a pair splits down the middle of what the picture draws
    const Box whole = contentBox(full, 0, full.width());
    // The middle of the item's content, turned from layer units into a pixel column. The picture's
    // own middle will not do, as a face need not be centred in its picture.
    const int half = static_cast<int>(
        std::lround(((whole.x0 + whole.x1) / 2 - full.bounds().x0) * full.pixelsPerUnit()));
    std::vector<std::pair<int, int>> columns;
    // Exactly one of these three tests holds, so columns always gets one or two ranges, and each
    // becomes a part of the thumbnail.
    if (source->shows == Shows::Whole) columns = {{0, full.width()}};
    if (source->shows == Shows::LeftOne) columns = {{0, half}};
    if (source->shows == Shows::Pair) columns = {{0, half}, {half, full.width()}};
    // Each part is the item's own box; on the figure, it takes in as much of what the item sits
    // on as brings it to the plate's shape.
    const float inset = 4 + 3 + source->boldPx;
    // Width to height of the room left for the item. On 128 x 128 with 2 px of boldness the inset
    // is 4 + 3 + 2 = 9, which leaves 110 x 110 and a shape of 1.
    const float shape = (w - 2 * inset) / (h - 2 * inset);
    std::vector<Box> parts;
    for (const auto& [from, to] : columns) {
        Box p = contentBox(full, from, to);
        // What is not shown is taken off both sides alike: 0.72 of the width cuts 14 % from each.
        // In height the cut comes off the top only, so the lower end stays.
        const float cut = (p.x1 - p.x0) * (1 - source->shown.x) / 2;
        p = {p.x0 + cut, p.y0, p.x1 - cut, p.y0 + (p.y1 - p.y0) * source->shown.y};
        // Only an item with something under it gets a larger box; an item alone keeps its own
        // tight one.
        if (layers.size() > 1) {
            const Box under = contentBox(onFigure, from, to);
            const auto reach = [](float lo, float hi, float length, float uLo, float uHi) {
                // a span `length` long holding [lo, hi], centred between it and [uLo, uHi]
                const float centre = ((lo + hi) / 2 + (uLo + uHi) / 2) / 2;
                // The clamp keeps [lo, hi] inside the span and needs length to be at least hi -
                // lo. For 10 to 20 with a length of 30 over 0 to 60, the centre is 22.5 and the
                // span runs from 7.5 to 37.5.
                const float start = std::clamp(centre - length / 2, hi - length, lo);
                return std::pair{start, start + length};
            };
            const float pw = p.x1 - p.x0, ph = p.y1 - p.y0;
            // An item wider than the plate's shape gets more height, a narrower one more width.
            // The new length is therefore never shorter than the old, which is what reach
            // requires.
            if (pw / ph > shape) {
                std::tie(p.y0, p.y1) = reach(p.y0, p.y1, pw / shape, under.y0, under.y1);
            } else {
                std::tie(p.x0, p.x1) = reach(p.x0, p.x1, ph * shape, under.x0, under.x1);
            }
        }
        parts.push_back(p);
    }
    // the parts side by side, a little apart, fitted into the plate with 3 px of it clear
    // round them, bold strokes included
    constexpr float kClearPx = 3;
    float across = 0, tall = 0;
    for (const Box& p : parts) across += p.x1 - p.x0, tall = std::max(tall, p.y1 - p.y0);
    // The gap is a share of the parts' joint width, so a pair keeps its look at any scale; for a
    // single part the line below adds none.
    const float gap = across * 0.06f;
    across += gap * float(parts.size() - 1);
    // One scale for all the parts, so both earrings come out equal. The tighter direction decides:
    // 50 x 100 in a room of 110 x 110 gives min(2.2, 1.1) = 1.1.
    const float k = std::min((w - 2 * inset) / across, (h - 2 * inset) / tall);
    const Shape room = grow(plate, -kClearPx);
    // The row of parts is centred on the plate; left then moves along it as they are drawn.
    float left = m.x - across * k / 2;
    for (const Box& p : parts) {
        const float pw = p.x1 - p.x0;
        const V2 centre{(p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2};
        const V2 at{left + pw * k / 2, m.y};
        // The layer point that has to lie at the canvas's middle for the part's centre to land on
        // at. If at is 20 right of the middle and k is 2, the origin is 10 units left of the
        // centre.
        const V2 origin = centre - (at - m) * (1 / k);
        // what it sits on, then (bold) the item again a few pixels off all round, then the item
        Canvas mini(c.width(), c.height(), origin, k);
        // Stops before the last layer, which is the item itself and is drawn separately below.
        for (std::size_t i = 0; i + 1 < layers.size(); ++i) drawInto(mini, *layers[i], ctx);
        if (source->boldPx > 0) {
            // Twelve copies, 30 degrees apart, thicken the item evenly all round; with fewer the
            // outline would show corners on the bolder items.
            for (int i = 0; i < 12; ++i) {
                const float a = float(i) * 2 * kPi / 12;
                // Divided by k because the offset is in layer units: after scaling, each copy lies
                // boldPx pixels away however large the item is drawn.
                const V2 off = v(std::cos(a), std::sin(a)) * (source->boldPx / k);
                Canvas halo(c.width(), c.height(), origin - off, k);
                drawInto(halo, *worn, ctx);
                mini.over(halo);
            }
        }
        // The item goes over its shifted copies, so its own shading and highlights show and the
        // copies only add to its rim.
        Canvas item(c.width(), c.height(), origin, k);
        drawInto(item, *worn, ctx);
        mini.over(item);
        const float pad = (2 + source->boldPx) / k;
        // Cuts the drawing to this part's box, with a little extra for soft edges and the bold
        // rim. Without it the second eye or earring, which the drawers always paint too, would
        // show beside it.
        mini.clip(roundBox(centre, pw / 2 + pad, (p.y1 - p.y0) / 2 + pad, 0));
        // The clip before this is in the worn picture's units, while the plate's room is in the
        // thumbnail's own. The mapping has to change between the two, and the pixels already drawn
        // are not moved by it.
        mini.setMapping(c.origin(), c.pixelsPerUnit());
        mini.clip(room);
        // Only now does the part reach the thumbnail, so neither clip can cut into the plate or
        // into a part drawn before.
        c.over(mini);
        left += (pw + gap) * k;
    }
}

// The main-menu princess wears the dress-up defaults, drawn from those very pictures.
constexpr const char* kPrincessLayers[] = {
    "dress_Character.png", "Eye-Shadow-8_Use.png", "dress_Eye-White-Part.png", "Eye-Lash-1_Use.png",
    "Blusher-1_Use.png",   "Left-Eye-Ball.png",    "Right-Eye-Ball.png",       "Lips-1_Use.png",
    "Shoe 3_use.png",      "Dress 4_Use.png",      "Neckless-8_Use.png",       "Hair-8_Use.png",
    "Earing-4_Use.png",    "Braclate 5_Use.png",
};

void princess(Canvas& c, const Entry& e, const ArtContext& ctx) {
    Box b = c.bounds();
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    // the dress-up figure spans about x 235..560, y 60..1045 in its own layer
    Box figure{228, 66, 566, 1046};
    // The whole figure box of 338 x 980 has to fit, so the tighter side decides: a canvas of 169 x
    // 490 gives 0.5.
    float k = std::min(w / (figure.x1 - figure.x0), h / (figure.y1 - figure.y0));
    // Puts the figure's box in the middle of the canvas in the dress-up layer's own units, so the
    // parts can be drawn with the same numbers as on their own pictures.
    c.setMapping({(figure.x0 + figure.x1) / 2, (figure.y0 + figure.y1) / 2}, k);
    c.fill(ellipse(v(397, 90), 170, 30), withAlpha(kPlum, 0.18f));
    bool blink = e.has("blink");
    for (const char* name : kPrincessLayers) {
        std::string layer = name;
        // For a blink the whites, irises and lashes are left out, and the closed lids are drawn at
        // the end instead.
        if (blink && (layer == "dress_Eye-White-Part.png" || layer == "Left-Eye-Ball.png" ||
                      layer == "Right-Eye-Ball.png" || layer == "Eye-Lash-1_Use.png")) {
            continue;
        }
        const Entry* part = ctx.find(layer);
        // All the parts share this one canvas and the mapping set above, so a drawer used here
        // must not change the mapping, or those after it would land elsewhere.
        if (part != nullptr) drawInto(c, *part, ctx);
    }
    if (blink) {
        const Rig& r = kDressRig;
        for (V2 eye : {r.eyeL, r.eyeR}) {
            c.fill(
                intersect(ring(ellipse(eye + v(0, r.eyeRy * 0.6f), r.eyeRx, r.eyeRy * 1.2f), 2.2f),
                          roundBox(eye + v(0, -r.eyeRy), r.eyeRx * 1.3f, r.eyeRy * 1.4f, 0)),
                rgb(0x3e2723));
        }
    }
}

void particleShape(Canvas& c, const Entry& e, const ArtContext&) {
    // The texture is square, with the entry's shorter side as its size.
    Canvas t = particleTexture(e.option("of", "star"), std::min(e.width, e.height));
    // Laid over only when both sizes agree, so an entry that is not square stays clear.
    if (t.width() == c.width() && t.height() == c.height()) c.over(t);
}

using Drawer = void (*)(Canvas&, const Entry&, const ArtContext&);

// The one list of shape names. A new drawer has to be entered here, as both knownShape and
// drawInto ask this map. It is built on the first call, which C++ makes safe between threads, and
// only read afterwards.
const std::map<std::string, Drawer>& drawers() {
    static const std::map<std::string, Drawer> kDrawers = {
        {"background", background},
        {"button", button},
        {"arrow", arrow},
        {"title", title},
        {"language", languageCard},
        {"tile", tile},
        {"shelf", shelf},
        {"side_panel", sidePanel},
        {"popup", popupPanel},
        {"pad_key", padKey},
        {"number_word", numberWord},
        {"padlock", padlock},
        {"wait_bead", waitBead},

        {"host_words", hostWords},
        {"host_button", hostButton},
        {"app_icon", appIcon},
        {"phone", phone},
        {"character", character},
        {"princess", princess},
        {"eye_whites", eyeWhites},
        {"iris", iris},
        {"lashes", lashes},
        {"eye_shadow", eyeShadow},
        {"blush", blush},
        {"lips", lips},
        {"hair", hair},
        {"earrings", earrings},
        {"necklace", necklace},
        {"bindi", bindi},
        {"nose_ring", noseRing},
        {"gown", gown},
        {"bracelet", bracelet},
        {"shoes", shoes},
        {"brow_hair", browHair},
        {"pimple", pimple},
        {"dots", dots},
        {"dark_circle", darkCircle},
        {"face_mask", faceMask},
        {"dirt", dirt},
        {"towel_wrap", towelWrap},
        {"drop", waterDrop},
        {"marker", starMarker},
        {"jar", jar},
        {"applier", applier},
        {"shower", showerHead},
        {"towel", towelFolded},
        {"plate", plate},
        {"cucumber", cucumber},
        {"long_tool", longTool},
        {"lotion", lotion},
        {"steamer", steamer},
        {"thumb", thumb},
        {"particle", particleShape},
    };
    return kDrawers;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// SDL_ttf opens every font in one FreeType library, whose list of open faces is not guarded:
// the pack's threads open and close their fonts one at a time (drawing with them needs no
// lock, each thread drawing with its own). Two at once once tore the list and crashed a build.
std::mutex& fontListLock() {
    // One lock for the whole program, not one per Lettering, since the library it guards is shared
    // by all of them.
    static std::mutex lock;
    return lock;
}

}  // namespace

Lettering::Lettering(std::string fontPath, std::vector<std::string> scriptFonts) {
    // The main font gets index 0. That makes it the first one tried and also the one fallen back
    // on; the script fonts follow in the order given.
    m_paths.push_back(std::move(fontPath));
    for (std::string& path : scriptFonts) m_paths.push_back(std::move(path));
}

Lettering::~Lettering() {
    const std::lock_guard lock(fontListLock());
    // Every font opened by font() is owned by the map and closed only here, so callers must not
    // close one. A null stands for a font that could not be opened.
    for (auto& [key, f] : m_fonts) {
        if (f != nullptr) TTF_CloseFont(f);
    }
}

namespace {

/// The code points of UTF-8 text (a bad byte counts as one unknown letter).
std::vector<Uint32> codePoints(const std::string& text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte tell how many bytes follow: 0xc3 shifted by 5 is 6, so
        // one more. A continuation byte in first place matches none of the tests and gives -1.
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // A sequence cut off by the end of the text is treated as bad as well, so the loop below
        // never reads past the end.
        if (extra < 0 || (extra > 0 && i + std::size_t(extra) >= text.size())) {
            out.push_back(0xfffd);
            // Moves on by one byte only, so a good letter right after a bad byte is still read.
            ++i;
            continue;
        }
        // The mask shrinks with the length, leaving 5, 4 or 3 bits of the first byte. For 0xc3
        // 0xa9 that is 3, and then 3 * 64 + 0x29 = 0xe9.
        Uint32 point = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        out.push_back(point);
        i += std::size_t(extra) + 1;
    }
    return out;
}

bool isArabic(Uint32 point) {
    // The first range holds the letters as they are normally written, the second takes in their
    // ready-shaped forms.
    return (point >= 0x0600 && point <= 0x06ff) || (point >= 0xfb50 && point <= 0xfeff);
}

/// Whether `text` is lettered right to left: it holds Arabic.
bool isRightToLeft(const std::string& text) {
    // One Arabic letter is enough to set the whole text from right to left, even when it is mixed
    // with other scripts.
    const std::vector<Uint32> points = codePoints(text);
    return std::any_of(points.begin(), points.end(), isArabic);
}

}  // namespace

// Takes the first font that has every letter of the text, so a text is never put together from two
// fonts.
int Lettering::fontFor(const std::string& text) {
    const std::vector<Uint32> points = codePoints(text);
    for (int which = 0; which < static_cast<int>(m_paths.size()); ++which) {
        // The size hardly matters here, as the font is only asked which glyphs it has; with the
        // cache it is opened at this size once and then reused.
        TTF_Font* f = font(which, 24, 0);
        if (f == nullptr) continue;
        // A space needs no glyph of its own. For an empty text the test holds at once, so the
        // first font that opens is taken.
        if (std::all_of(points.begin(), points.end(),
                        [f](Uint32 p) { return p == ' ' || TTF_GlyphIsProvided32(f, p) != 0; })) {
            return which;
        }
    }
    // No font has all the letters: the main one is used, and the letters it lacks come out as its
    // placeholder.
    return 0;
}

TTF_Font* Lettering::font(int which, int pixels, int outline, bool rightToLeft) {
    // Outline and direction are part of the key because they are set on the font object itself;
    // sharing one object between two settings would change text that expects the other.
    auto key = std::make_tuple(which, pixels, outline, rightToLeft);
    auto it = m_fonts.find(key);
    // This also returns a stored null, so a font that failed to open is not tried again for each
    // label.
    if (it != m_fonts.end()) return it->second;
    // Guards the library and not the map: m_fonts is read and written without a lock, so one
    // Lettering must stay with one thread.
    const std::lock_guard lock(fontListLock());
    TTF_Font* f = TTF_OpenFont(m_paths[std::size_t(which)].c_str(), pixels);
    if (f != nullptr) {
        TTF_SetFontOutline(f, outline);  // its stroker comes from the library too
        // Both are set once, when the font is opened, and stay with it for as long as it is kept.
        if (rightToLeft) {
            TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
            TTF_SetFontScriptName(f, "Arab");
        }
    }
    m_fonts[key] = f;
    return f;
}

bool Lettering::ok() const {
    // Tells only whether a path was given, not whether the font opens. The list is never empty, as
    // the constructor always adds the main path.
    return !m_paths.front().empty();
}

void Lettering::draw(Canvas& c, const std::string& text, V2 centre, int pixels, Rgba fill,
                     Rgba outline, int outlinePx) {
    // Here pixels means pixels of the canvas, whereas drawFitted takes layer units and converts
    // them. Below 4 nothing would be legible, so nothing is drawn.
    if (text.empty() || pixels < 4) return;
    const int which = fontFor(text);
    const bool rightToLeft = isRightToLeft(text);
    auto render = [&](int ol, Rgba col) {
        TTF_Font* f = font(which, pixels, ol, rightToLeft);
        if (f == nullptr) return;
        // The colour goes to the library fully opaque; its own alpha is applied later by the blit,
        // so it is not counted twice.
        SDL_Color sc{static_cast<Uint8>(col.r * 255), static_cast<Uint8>(col.g * 255),
                     static_cast<Uint8>(col.b * 255), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), sc);
        if (s == nullptr) return;
        // Brought to the one pixel layout that the canvas's blit is given, whatever format the
        // library chose.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        // the glyphs are drawn in pixels; centre them on the layer point
        c.blit(rgba, centre, col.a);
        SDL_FreeSurface(rgba);
    };
    // The outline goes first and the plain letters cover its inside. The outlined picture is
    // larger by the same amount on each side, so centring both on one point lines them up.
    if (outlinePx > 0) render(outlinePx, outline);
    render(0, fill);
}

void Lettering::drawFitted(Canvas& c, const std::string& text, V2 centre, int pixels, int maxWidth,
                           Rgba fill, Rgba outline, int outlinePx) {
    // Size and width are given in layer units and turned into canvas pixels here, so a label keeps
    // its proportions on a scaled canvas; the outline's width is already in pixels and is not
    // scaled.
    int size = std::max(6, static_cast<int>(pixels * c.pixelsPerUnit()));
    int limit = static_cast<int>(maxWidth * c.pixelsPerUnit());
    const int which = fontFor(text);
    const bool rightToLeft = isRightToLeft(text);
    // Shrinks by a tenth at a time, as in 40, 36, 32, 28. Rounding down makes each step at least
    // one pixel, so the loop ends at 6 at the latest; a text still too wide there is drawn all the
    // same.
    while (size > 6) {
        TTF_Font* f = font(which, size, 0, rightToLeft);
        int w = 0, h = 0;
        // The font is measured without its outline, so that is added on both sides. If the font is
        // missing or cannot measure the text, the size reached so far is used.
        if (f == nullptr || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0 ||
            w + 2 * outlinePx <= limit)
            break;
        size = std::max(6, size * 9 / 10);
    }
    draw(c, text, centre, size, fill, outline, outlinePx);
}

bool knownShape(const std::string& shape) {
    return drawers().count(shape) != 0;
}

// Draws with whatever mapping the canvas has at that moment, which lets thumbnails and the
// princess reuse the drawers at another scale. An unknown shape draws nothing.
void drawInto(Canvas& c, const Entry& e, const ArtContext& ctx) {
    auto it = drawers().find(e.shape);
    if (it != drawers().end()) it->second(c, e, ctx);
}

std::optional<Canvas> drawPicture(const Entry& e, const ArtContext& ctx) {
    // Gives no canvas for an unknown shape, so the caller can tell a wrong name from a picture
    // that is blank.
    if (!knownShape(e.shape)) return std::nullopt;
    // pictures that sit on a character are drawn in the screen's own layer units
    V2 origin{static_cast<float>(e.number("x", 0)), static_cast<float>(e.number("y", 0))};
    Canvas c(e.width, e.height, origin);
    // body=X,Y,W,H: the picture is drawn inside that part of the canvas (pixels from the top
    // left) and the rest stays clear, so the touch area reaches past what is seen
    int x = 0, y = 0, w = 0, h = 0;
    // A body that does not hold four numbers, or has no width or height, is passed over, and the
    // entry is drawn on the whole canvas.
    const std::string body = e.option("body");
    if (!body.empty() && std::sscanf(body.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 &&
        h > 0) {
        // A copy of the entry with the body's size, because some drawers, such as bindi and
        // particleShape, read the size from the entry and not from the canvas.
        Entry part = e;
        part.width = w;
        part.height = h;
        // The same origin as the outer canvas, so the content is centred in the body, and place
        // then moves it as finished pixels.
        Canvas inner(w, h, origin);
        drawInto(inner, part, ctx);
        c.place(inner, x, y);
        return c;
    }
    drawInto(c, e, ctx);
    return c;
}

Canvas particleTexture(const std::string& kind, int size) {
    float r = size / 2.0f;
    // Without an origin the canvas's middle is (0, 0), so {} stands for the centre in the shapes
    // below.
    Canvas c(size, size);
    if (kind == "star") {
        // A soft glow first, then the solid star over it, so the star has a halo and still a crisp
        // edge.
        c.fill(circle({}, r * 0.9f),
               radial(withAlpha(kWhite, 0.5f), withAlpha(kWhite, 0), {}, r * 0.9f));
        c.fill(star({}, r * 0.95f, r * 0.4f, 5), kWhite);
    } else if (kind == "heart") {
        c.fill(heart({0, -r * 0.05f}, r * 1.35f), kWhite);
    } else if (kind == "ring") {
        c.fill(ring(circle({}, r * 0.7f), r * 0.22f), kWhite);
        // This glow lies over the ring and also fills its inside faintly.
        c.fill(circle({}, r * 0.95f),
               radial(withAlpha(kWhite, 0.35f), withAlpha(kWhite, 0), {}, r * 0.95f));
    } else if (kind == "drop") {
        c.fill(unite(circle({0, -r * 0.25f}, r * 0.55f),
                     polygon({{-r * 0.48f, -r * 0.05f}, {0, r * 0.9f}, {r * 0.48f, -r * 0.05f}})),
               kWhite);
    } else {
        // Any other kind gives a soft round dot, opaque in the middle and fading to nothing at the
        // edge.
        c.fill(circle({}, r), radial(withAlpha(kWhite, 1.0f), withAlpha(kWhite, 0.0f), {}, r));
    }
    return c;
}

}  // namespace assets
