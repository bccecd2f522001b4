// What a frame blends: a picture is blended only where it is neither opaque nor transparent,
// a draw hidden under a later opaque picture is left out, and the frame comes out exactly as
// if every picture were drawn whole and blended.

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/picture_facts.h"
#include "engine/render/png_encoder.h"
#include "engine/render/sdl_renderer.h"
#include "engine/scene/image_node.h"
#include "render_fixture.h"

namespace {

using eng::Color4B;
using eng::PictureFacts;
using eng::Rect;
using render_test::Backend;

SDL_Surface* blankSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

void put(SDL_Surface* s, int x, int y, Color4B c) {
    auto* p = static_cast<unsigned char*>(s->pixels) + y * s->pitch + 4 * x;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

/// Colour changing from pixel to pixel, so a pixel drawn from the wrong place shows.
Color4B pattern(int x, int y, std::uint8_t alpha) {
    return {std::uint8_t(x * 7 + y * 3), std::uint8_t(x * 2 + y * 11), std::uint8_t(x ^ y), alpha};
}

// The kinds of picture the game's pack has, drawn by hand: alpha by distance from an edge.
struct Kind {
    const char* name;
    int width, height;
    /// The alpha of pixel (x, y).
    std::uint8_t (*alpha)(int x, int y, int w, int h);
};

std::uint8_t ramp(float inside) {
    return std::uint8_t(std::clamp(inside * 64.0f, 0.0f, 255.0f));
}
// A panel with rounded corners and soft edges.
std::uint8_t panel(int x, int y, int w, int h) {
    const float r = 30.0f;
    const float cx = std::clamp(float(x), r, w - 1 - r), cy = std::clamp(float(y), r, h - 1 - r);
    return ramp(r - std::hypot(x - cx, y - cy));
}
// A blob well inside a transparent margin, soft at its edge.
std::uint8_t sprite(int x, int y, int w, int h) {
    return ramp(70.0f - std::hypot(x - w * 0.45f, y - h * 0.55f));
}
// A frame: an opaque rim round a transparent window, soft where they meet.
std::uint8_t frame(int x, int y, int w, int h) {
    return ramp(28.0f - std::min({float(x), float(y), float(w - 1 - x), float(h - 1 - y)}));
}
std::uint8_t opaque(int, int, int, int) {
    return 255;
}

constexpr Kind kPanel{"panel", 400, 300, panel};
constexpr Kind kSprite{"sprite", 300, 240, sprite};
constexpr Kind kFrame{"frame", 320, 480, frame};
constexpr Kind kOpaque{"opaque", 200, 160, opaque};

std::shared_ptr<eng::Texture> oneColour(int w, int h, Color4B c) {
    SDL_Surface* s = blankSurface(w, h);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return std::make_shared<eng::Texture>(s, "one colour");
}

std::shared_ptr<eng::Texture> picture(const Kind& kind) {
    SDL_Surface* s = blankSurface(kind.width, kind.height);
    for (int y = 0; y < kind.height; ++y) {
        for (int x = 0; x < kind.width; ++x) {
            put(s, x, y, pattern(x, y, kind.alpha(x, y, kind.width, kind.height)));
        }
    }
    return std::make_shared<eng::Texture>(s, kind.name);
}

/// True when every pixel of `r` (content units) passes `test` in the picture of `kind`.
template <class Test>
bool everyPixel(const Kind& kind, const Rect& r, Test test) {
    for (int y = int(r.minY()); y < int(r.maxY()); ++y) {
        for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
            // Content y runs up from the bottom row.
            if (!test(kind.alpha(x, kind.height - 1 - y, kind.width, kind.height))) return false;
        }
    }
    return true;
}

float area(const Rect& r) {
    return r.size.width * r.size.height;
}

TEST(PictureFactsTest, SayWhereAPictureIsOpaqueAndWhereItsWindowIs) {
    struct Case {
        Kind kind;
        bool opaque;
        bool hole;
        float interiorShareAtLeast;  ///< of the picture, for the opaque interior
    };
    const Case cases[] = {
        {kOpaque, true, false, 1.0f},
        {kPanel, false, false, 0.6f},
        {kSprite, false, false, 0.1f},
        {kFrame, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        const auto texture = picture(c.kind);
        const PictureFacts& facts = texture->facts();
        EXPECT_EQ(facts.opaque, c.opaque);
        EXPECT_FALSE(facts.oneColour);
        const float whole = float(c.kind.width * c.kind.height);
        EXPECT_GE(area(facts.opaqueInterior), c.interiorShareAtLeast * whole);
        EXPECT_TRUE(everyPixel(c.kind, facts.opaqueInterior, [](int a) { return a == 255; }))
            << "the interior is opaque everywhere";
        EXPECT_EQ(facts.transparentHole.size.width > 0, c.hole);
        EXPECT_TRUE(everyPixel(c.kind, facts.transparentHole, [](int a) { return a == 0; }))
            << "the window is transparent everywhere";
        if (c.hole) {
            EXPECT_GT(area(facts.transparentHole), 0.5f * whole) << "most of the window";
        }
    }
}

TEST(PictureFactsTest, ThePixelsOutsideTheDrawnPartAreTransparentAndAOneColourPictureIsKnown) {
    const auto sprite = picture(kSprite);
    const Rect drawn = sprite->drawnRect();
    for (int y = 0; y < kSprite.height; ++y) {
        for (int x = 0; x < kSprite.width; ++x) {
            const bool inside = drawn.containsPoint({x + 0.5f, kSprite.height - 1 - y + 0.5f});
            if (!inside) {
                ASSERT_EQ(kSprite.alpha(x, y, kSprite.width, kSprite.height), 0);
            }
        }
    }
    EXPECT_LT(area(drawn), 0.5f * area({0, 0, 300, 240}));

    const auto dim = oneColour(90, 120, {0, 0, 0, 150});
    EXPECT_TRUE(dim->facts().oneColour);
    EXPECT_EQ(dim->facts().colour, (Color4B{0, 0, 0, 150}));
    EXPECT_FALSE(dim->facts().opaque);
    EXPECT_EQ(eng::measurePicture(nullptr).drawn, Rect{});
}

class BlendingTest : public render_test::RenderTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        start(GetParam());
        scene = runEmptyScene();
        SDL_Surface* s = blankSurface(768, 1024);
        for (int y = 0; y < 1024; ++y) {
            for (int x = 0; x < 768; ++x) put(s, x, y, pattern(x + 5, 3 * y, 255));
        }
        auto background =
            eng::ImageNode::createWithTexture(std::make_shared<eng::Texture>(s, "background"));
        background->setPosition(384, 512);
        scene->addChild(std::move(background));
    }

    eng::SdlRenderer& renderer() { return dynamic_cast<eng::SdlRenderer&>(*engine().renderer()); }

    struct Frame {
        std::vector<unsigned char> pixels;
        double blended = 0.0;
        std::uint64_t calls = 0;
    };
    /// The frame as drawn, sparing what it can or drawing everything whole and blended.
    Frame draw(bool whole) {
        renderer().setDrawingWhole(whole);
        renderer().setCountingPixels(true);
        renderer().resetPixelCounts();
        renderer().resetDrawCalls();
        Frame frame;
        EXPECT_TRUE(engine().saveScreenshot(data() + "frame.png"));
        frame.blended = renderer().pixelsBlended();
        frame.calls = renderer().drawCalls();
        render_test::Picture shot(data() + "frame.png");
        const SDL_Surface* s = shot.surface;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
            frame.pixels.insert(frame.pixels.end(), row, row + 4 * s->w);
        }
        renderer().setDrawingWhole(false);
        return frame;
    }

    eng::Scene* scene = nullptr;
};

// Every way a screen places a picture: fractional places, squeezed and stretched, mirrored,
// turned a quarter or at a slant, and faded.
TEST_P(BlendingTest, APictureSparedItsOpaqueAndTransparentPartsDrawsTheSamePixels) {
    struct Placement {
        eng::Vec2 position;
        float scaleX, scaleY, rotation;
        bool flipX, flipY;
        std::uint8_t opacity;
    };
    const Placement placements[] = {
        {{384, 512}, 1, 1, 0, false, false, 255},
        {{300.37f, 611.81f}, 1, 0.85f, 0, false, false, 255},
        {{410.5f, 480.25f}, 1.3f, 1.1f, 0, true, false, 255},
        {{390, 500}, 0.55f, 0.4675f, 0, false, true, 255},
        {{384, 512}, 1, 1, 90, false, false, 255},
        {{360, 530}, 1.2f, 0.9f, 37, false, false, 255},
        {{384.5f, 512.5f}, 1, 1, 0, false, false, 180},
        {{60, 900}, 1, 1, 0, false, false, 255},  // partly off the window
    };
    for (const Kind& kind : {kPanel, kSprite, kFrame, kOpaque}) {
        double blendedWhole = 0.0, blendedSpared = 0.0;
        auto* image = scene->addChild(eng::ImageNode::createWithTexture(picture(kind)));
        for (const Placement& p : placements) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(p.position.x) + ", " +
                         std::to_string(p.position.y) + " turned " + std::to_string(p.rotation));
            image->setPosition(p.position);
            image->setScale(p.scaleX, p.scaleY);
            image->setRotation(p.rotation);
            image->setFlippedX(p.flipX);
            image->setFlippedY(p.flipY);
            image->setOpacity(p.opacity);
            const Frame whole = draw(true);
            const Frame spared = draw(false);
            EXPECT_TRUE(whole.pixels == spared.pixels) << "the frame changed";
            EXPECT_LE(spared.blended, whole.blended);
            blendedWhole += whole.blended;
            blendedSpared += spared.blended;
        }
        // The software renderer copies pictures whole; only an opaque one goes unblended.
        if (GetParam() == Backend::OffscreenGl || kind.alpha == opaque) {
            EXPECT_LT(blendedSpared, 0.8 * blendedWhole) << kind.name;
        }
        image->removeFromParent();
    }
}

TEST_P(BlendingTest, AnOpaqueBackgroundIsNotBlendedAndWhatItHidesIsNotDrawn) {
    // Only the background: nothing of the frame is blended.
    EXPECT_EQ(draw(false).blended, 0.0);
    EXPECT_EQ(draw(true).blended, 768.0 * 1024.0);

    // A sprite, then an opaque picture over all of it: the sprite costs nothing.
    auto* hidden = scene->addChild(eng::ImageNode::createWithTexture(picture(kSprite)));
    hidden->setPosition(300, 400);
    auto* cover = scene->addChild(eng::ImageNode::createWithTexture(picture(kOpaque)));
    cover->setPosition(300, 400);
    cover->setScale(2.0f);
    const Frame whole = draw(true);
    const Frame spared = draw(false);
    EXPECT_TRUE(whole.pixels == spared.pixels);
    EXPECT_EQ(spared.blended, 0.0) << "the hidden sprite is left out";
    EXPECT_EQ(spared.calls, 2u) << "the background and the cover";

    // Moved so that the cover hides only part of it, the sprite draws again.
    hidden->setPosition(120, 400);
    const Frame partly = draw(false);
    EXPECT_TRUE(draw(true).pixels == partly.pixels);
    EXPECT_GT(partly.blended, 0.0);
}

TEST_P(BlendingTest, ADimmingOverlayIsBlendedOnlyWhereNoOpaquePanelLiesOverIt) {
    auto* dim =
        scene->addChild(eng::ImageNode::createWithTexture(oneColour(90, 120, {0, 0, 0, 150})));
    dim->setPosition(384, 512);
    dim->setScale(10.0f);  // as the photo view's popup covers any screen with it
    auto* panelNode = scene->addChild(eng::ImageNode::createWithTexture(picture(kPanel)));
    panelNode->setPosition(384, 512);
    panelNode->setScale(1.5f);
    const Frame whole = draw(true);
    const Frame spared = draw(false);
    EXPECT_TRUE(whole.pixels == spared.pixels);
    EXPECT_NEAR(whole.blended, 2 * 768 * 1024 + 600 * 450, 2)
        << "the background, the overlay and the whole panel";
    // The overlay under the panel's opaque middle, and that middle itself, go unblended.
    const double middle = 1.5 * 1.5 * area(panelNode->texture()->facts().opaqueInterior);
    if (GetParam() == Backend::OffscreenGl) {
        EXPECT_LT(spared.blended, whole.blended - 1.8 * middle);
    } else {
        EXPECT_EQ(spared.blended, whole.blended - 768 * 1024) << "only the background is spared";
    }
}

// The photo's preview: a canvas of a screen drawn over an opaque background is opaque
// where the background lay, and is drawn there without blending.
TEST_P(BlendingTest, ACanvasIsOpaqueWhereAnOpaquePictureWasDrawnIntoIt) {
    auto tree = eng::Node::create();
    auto* inside = tree->addChild(eng::ImageNode::createWithTexture(picture(kOpaque)));
    inside->setPosition(384, 512);
    inside->setScale(3.84f, 6.4f);
    auto* spriteNode = tree->addChild(eng::ImageNode::createWithTexture(picture(kSprite)));
    spriteNode->setPosition(384, 512);
    auto canvas = eng::Canvas::create(768, 1024);
    ASSERT_NE(canvas, nullptr);
    canvas->draw(*tree);
    EXPECT_GT(area(canvas->texture()->facts().opaqueInterior), 0.9f * 768 * 1024);

    auto* preview = scene->addChild(eng::ImageNode::createWithTexture(canvas->texture()));
    preview->setPosition(384, 540);
    preview->setScale(0.5f, 0.68f);
    preview->setFlippedY(true);
    const Frame whole = draw(true);
    const Frame spared = draw(false);
    EXPECT_TRUE(whole.pixels == spared.pixels);
    if (GetParam() == Backend::OffscreenGl) {
        EXPECT_LT(spared.blended, 0.1 * whole.blended) << "only the preview's edge";
    }
}

TEST_P(BlendingTest, PixelsAreCountedWhereTheyLandOnTheWindow) {
    auto* dim =
        scene->addChild(eng::ImageNode::createWithTexture(oneColour(200, 100, {0, 0, 0, 150})));
    struct Case {
        eng::Vec2 position;
        float rotation;
        double blended;
    };
    const Case cases[] = {
        {{384, 512}, 0, 200 * 100},  {{768, 512}, 0, 100 * 100},  // half off the right edge
        {{384, 1024}, 90, 200 * 50}, {{384, 512}, 45, 200 * 100}, {{2000, 512}, 0, 0},
    };
    for (const Case& c : cases) {
        dim->setPosition(c.position);
        dim->setRotation(c.rotation);
        EXPECT_NEAR(draw(false).blended, c.blended, 2.0)
            << c.position.x << ", " << c.position.y << " turned " << c.rotation;
    }
}

// The dimming overlay is stored as one palette colour and held as one pixel; drawn anywhere,
// stretched, squeezed or turned, it shows what the whole picture in memory shows.
TEST_P(BlendingTest, APictureOfOneColourDrawsFromItsOnePixelAsFromAllOfThem) {
    const unsigned char dim[4] = {26, 10, 20, 184};
    const auto png = eng::encodeOneColourPng(dim, 90, 120);
    SDL_RWops* file = SDL_RWFromFile((assets() + "dim.png").c_str(), "wb");
    SDL_RWwrite(file, png.data(), 1, png.size());
    SDL_RWclose(file);
    const auto onePixel = eng::Texture::load(assets() + "dim.png", "dim.png");
    ASSERT_EQ(onePixel->size(), (eng::Size{90, 120}));
    EXPECT_EQ(onePixel->heldBytes(), 4u);
    const auto whole = oneColour(90, 120, {26, 10, 20, 184});
    EXPECT_EQ(whole->heldBytes(), 90u * 120u * 4u);

    auto* image = scene->addChild(eng::ImageNode::createWithTexture(whole));
    struct Placement {
        eng::Vec2 position;
        float scaleX, scaleY, rotation;
        std::uint8_t opacity;
    };
    const Placement placements[] = {
        {{384, 512}, 1, 1, 0, 255},   {{300.4f, 611.8f}, 1, 0.85f, 0, 255},
        {{384, 512}, 10, 10, 0, 150}, {{200, 300}, 1.5f, 0.5f, 30, 255},
        {{760, 20}, 2, 2, 0, 255},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(std::to_string(p.position.x) + ", " + std::to_string(p.position.y));
        image->setPosition(p.position);
        image->setScale(p.scaleX, p.scaleY);
        image->setRotation(p.rotation);
        image->setOpacity(p.opacity);
        image->setTexture(whole);
        const Frame fromAll = draw(false);
        image->setTexture(onePixel);
        EXPECT_TRUE(draw(false).pixels == fromAll.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BlendingTest,
                         ::testing::Values(Backend::OffscreenGl, Backend::Software),
                         render_test::backendName);

}  // namespace
