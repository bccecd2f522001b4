#include "engine/render/render_view.h"

#include "engine/render/renderer.h"
#include "engine/scene/image_node.h"
#include "render_fixture.h"

namespace {

using eng::Color4B;
using render_test::Backend;
using render_test::near;
using render_test::Picture;

// Holds the tests that must give the same result on both back ends: GetParam() goes to start(),
// which checks that SDL really picked that renderer. Tests tied to one back end, or to none, use
// the plain alias below.
class RenderViewTest : public render_test::RenderTest,
                       public ::testing::WithParamInterface<Backend> {};
using RenderViewPlainTest = render_test::RenderTest;

// The view is half the design size, so each axis is stretched on its own.
TEST_P(RenderViewTest, DrawsAFrameStretchedOntoItsPixelsAndSavesIt) {
    // Design space is 768 by 1024 units, so x scales by 384/768 = 0.5 and y by 400/1024, about
    // 0.39. The 384 by 512 layer therefore covers columns 0 to 191 and the bottom 200 rows, 200 to
    // 399, and the probes below sit on either side of those edges.
    start(GetParam(), 384, 400);
    eng::Scene* scene = runEmptyScene();
    scene->addChild(eng::ColourLayer::create(Color4B{0, 255, 0, 255}, 384, 512));
    engine().step(1.0 / 60.0);
    ASSERT_TRUE(engine().saveScreenshot(data() + "shot.png"));

    Picture shot(data() + "shot.png");
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.width(), 384);
    EXPECT_EQ(shot.height(), 400);
    EXPECT_TRUE(near(shot.at(150, 390), Color4B{0, 255, 0, 255})) << "bottom left is green";
    EXPECT_TRUE(near(shot.at(200, 390), Color4B{0, 0, 0, 255})) << "x 384 is mid-window";
    EXPECT_TRUE(near(shot.at(150, 150), Color4B{0, 0, 0, 255})) << "y 512 is mid-window";
}

// A window of any shape shows the game at its own shape (here the tall-screen squeeze's 0.85),
// centred, with bars in a blend of two colours around it: a quad 0.85 times as high as it is
// wide in design units, as a round button under the squeeze is, is drawn square.
TEST_P(RenderViewTest, AViewOfTheGamesShapeStaysThatShapeInAnyWindowWithBarsAround) {
    constexpr float kShape = (1024.0f / 768.0f) / 0.85f;
    constexpr Color4B kGreen{0, 255, 0, 255};
    constexpr Color4B kTop{200, 40, 120, 255};
    constexpr Color4B kBottom{40, 20, 200, 255};
    struct Case {
        int width, height;
        eng::RenderView::PixelBox view;
    };
    const Case cases[] = {
        {844, 390, {297, 0, 249, 390}},  // a phone turned on its side: bars left and right
        {390, 844, {0, 116, 390, 612}},  // a phone taller than the game: bars above and below
        {400, 628, {0, 0, 400, 628}},    // the game's own shape, to a pixel: no bars
    };
    start(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine().setRenderView(eng::RenderView::createHeadless("shape", c.width, c.height));
        eng::RenderView& view = *engine().renderView();
        view.setViewShape(kShape);
        view.setBarColours(kTop, kBottom);
        EXPECT_EQ(view.viewPixels(), c.view);
        eng::Scene* scene = runEmptyScene();
        auto* square = scene->addChild(eng::ColourLayer::create(kGreen, 200, 170));
        square->setPosition(284, 427);
        engine().step(1.0 / 60.0);
        ASSERT_TRUE(engine().saveScreenshot(data() + "shape.png"));
        Picture shot(data() + "shape.png");
        ASSERT_TRUE(shot.loaded());
        ASSERT_EQ(shot.width(), c.width);
        ASSERT_EQ(shot.height(), c.height);

        // The square's drawn extent through the window's middle, across and down.
        const int midX = c.width / 2, midY = c.height / 2;
        int across = 0, down = 0;
        for (int x = 0; x < c.width; ++x) across += near(shot.at(x, midY), kGreen);
        for (int y = 0; y < c.height; ++y) down += near(shot.at(midX, y), kGreen);
        ASSERT_GT(across, 0);
        EXPECT_NEAR(double(down) / across, 1.0, 0.03) << across << " across, " << down << " down";

        if (c.view.x > 0) {
            EXPECT_TRUE(near(shot.at(2, 1), kTop)) << "a side bar's top";
            EXPECT_TRUE(near(shot.at(c.width - 3, c.height - 2), kBottom)) << "its bottom";
        } else if (c.view.y > 0) {
            EXPECT_TRUE(near(shot.at(midX, 1), kTop)) << "the bar above";
            EXPECT_TRUE(near(shot.at(midX, c.height - 2), kBottom)) << "the bar below";
        }
        EXPECT_TRUE(near(shot.at(c.view.x + 2, c.view.y + 2), Color4B{0, 0, 0, 255}))
            << "the view's empty corner";

        // Window points map through the view; those on a bar lie beyond the design rectangle.
        const eng::Vec2 centre = view.pixelToDesign(float(midX), float(midY));
        EXPECT_NEAR(centre.x, 384.0f, 2.0f);
        EXPECT_NEAR(centre.y, 512.0f, 2.0f);
        EXPECT_TRUE(view.inView(float(c.view.x), float(c.view.y)));
        EXPECT_TRUE(view.inView(float(c.view.x + c.view.width), float(c.view.y + c.view.height)));
        if (c.view.x > 0) {
            EXPECT_FALSE(view.inView(float(c.view.x) - 2.0f, float(midY)));
            EXPECT_LT(view.pixelToDesign(1.0f, float(midY)).x, 0.0f);
        }
        if (c.view.y > 0) {
            EXPECT_FALSE(view.inView(float(midX), float(c.view.y) - 2.0f));
        }
    }
}

// Screens park nodes far outside the window; those must cost no draw call.
TEST_P(RenderViewTest, OnlyQuadsThatReachTheTargetAreDrawn) {
    start(GetParam());
    eng::Scene* scene = runEmptyScene();
    auto* image = scene->addChild(
        eng::ImageNode::createWithTexture(solidTexture(100, 100, Color4B{255, 0, 0, 255})));
    struct Case {
        eng::Vec2 position;
        std::uint64_t drawCalls;
    };
    // The picture is 100 units square and centred on its position. At x -40 it spans -90 to 10 and
    // at y 1060 it spans 1010 to 1110, so a strip of both still shows; at y -60 it ends at -10,
    // just outside.
    const Case cases[] = {
        {{384, 512}, 1},  {{-40, 512}, 1},    {{384, 1060}, 1},
        {{1500, 512}, 0}, {{735000, 512}, 0}, {{384, -60}, 0},
    };
    for (const Case& c : cases) {
        image->setPosition(c.position);
        // Cleared before the draw so that the count covers this one frame and not the earlier
        // cases.
        engine().renderer()->resetDrawCalls();
        engine().drawFrame();
        EXPECT_EQ(engine().renderer()->drawCalls(), c.drawCalls)
            << "at " << c.position.x << ", " << c.position.y;
    }
}

// Both back-ends must agree on how a picture is turned and mirrored.
TEST_P(RenderViewTest, PicturesTurnAndMirrorAsTheirNodeSays) {
    start(GetParam());
    // Left half red, right half blue.
    SDL_Surface* halves = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_RGBA32);
    // The whole surface is painted blue first, then its left half is covered with red.
    SDL_FillRect(halves, nullptr, SDL_MapRGBA(halves->format, 0, 0, 255, 255));
    const SDL_Rect left{0, 0, 100, 100};
    SDL_FillRect(halves, &left, SDL_MapRGBA(halves->format, 255, 0, 0, 255));
    eng::Scene* scene = runEmptyScene();
    auto* image = scene->addChild(
        eng::ImageNode::createWithTexture(std::make_shared<eng::Texture>(halves, "halves")));
    image->setPosition(384, 512);

    constexpr Color4B kRed{255, 0, 0, 255};
    constexpr Color4B kBlue{0, 0, 255, 255};
    struct Case {
        float rotation;
        bool flipX;
        float scaleX;
        eng::Vec2 probe;  ///< in design units, where the picture's red half must show
        eng::Vec2 other;  ///< where its blue half must show
    };
    // The picture spans x 284 to 484, so unturned its halves are centred on 334 and 434. A turn of
    // 90 moves the left half to the top, y 562, so positive angles are clockwise. With the flip as
    // well, red starts on the right and ends at the bottom, so mirroring comes before turning. At
    // scale 20 the seam stays at x 384 and the same probes still hold.
    const Case cases[] = {
        {0, false, 1, {334, 512}, {434, 512}},
        {0, true, 1, {434, 512}, {334, 512}},
        {90, false, 1, {384, 562}, {384, 462}},
        {90, true, 1, {384, 462}, {384, 562}},
        {0, false, -1, {434, 512}, {334, 512}},
        {180, false, 1, {434, 512}, {334, 512}},
        // Stretched far past the window on both sides: only the part on it is drawn.
        {0, false, 20, {334, 512}, {434, 512}},
        {0, true, 20, {434, 512}, {334, 512}},
    };
    for (const Case& c : cases) {
        image->setRotation(c.rotation);
        image->setFlippedX(c.flipX);
        image->setScale(c.scaleX, 1);
        engine().drawFrame();
        ASSERT_TRUE(engine().saveScreenshot(data() + "turn.png"));
        Picture shot(data() + "turn.png");
        ASSERT_TRUE(shot.loaded());
        // The default view has one pixel per design unit, but image rows count down from the top
        // while design y counts up: y 562 is read from row 462.
        const auto pixel = [&](eng::Vec2 p) { return shot.at(int(p.x), int(1024 - p.y)); };
        EXPECT_TRUE(near(pixel(c.probe), kRed))
            << "rotation " << c.rotation << " flip " << c.flipX << " scale " << c.scaleX;
        EXPECT_TRUE(near(pixel(c.other), kBlue))
            << "rotation " << c.rotation << " flip " << c.flipX << " scale " << c.scaleX;
    }
}

// Consecutive quads of one picture and blend mode reach the GL device as one call.
TEST_F(RenderViewPlainTest, ConsecutiveQuadsOfOnePictureAndBlendModeAreOneDrawCall) {
    start(Backend::OffscreenGl);
    const auto red = solidTexture(20, 20, Color4B{255, 0, 0, 255});
    const auto blue = solidTexture(20, 20, Color4B{0, 0, 255, 255});
    struct Quad {
        // Points at one of the two textures above, so entries with the same address share one
        // picture and can be batched.
        const std::shared_ptr<eng::Texture>* texture;
        eng::BlendMode blend;
    };
    struct Case {
        std::vector<Quad> quads;
        std::uint64_t drawCalls;
    };
    // The red, blue, red case expects three calls, not two: merging the two reds would change the
    // order in which the quads are painted.
    const Case cases[] = {
        {{{&red, eng::BlendMode::Alpha}, {&red, eng::BlendMode::Alpha}}, 1},
        {{{&red, eng::BlendMode::Alpha},
          {&blue, eng::BlendMode::Alpha},
          {&red, eng::BlendMode::Alpha}},
         3},
        {{{&red, eng::BlendMode::Alpha}, {&red, eng::BlendMode::Additive}}, 2},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps the quads of the previous one out of the count.
        eng::Scene* scene = runEmptyScene();
        float x = 100;
        for (const Quad& quad : c.quads) {
            auto* image = scene->addChild(eng::ImageNode::createWithTexture(*quad.texture));
            image->setPosition(x += 30, 512);
            image->setBlendMode(quad.blend);
        }
        engine().renderer()->resetDrawCalls();
        engine().drawFrame();
        EXPECT_EQ(engine().renderer()->drawCalls(), c.drawCalls) << c.quads.size() << " quads";
    }
}

// Runs each TEST_P above once per back end, with the back end's name as the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, RenderViewTest,
                         ::testing::Values(Backend::OffscreenGl, Backend::Software),
                         render_test::backendName);

TEST_F(RenderViewPlainTest, WindowPixelsMapToDesignUnitsFromTheBottomLeft) {
    auto view = eng::RenderView::createHeadless("map", 384, 256);
    ASSERT_TRUE(view);
    struct Case {
        float px, py;
        eng::Vec2 design;
    };
    // One pixel is 768/384 = 2 units wide and 1024/256 = 4 units high, and y is turned over: pixel
    // (192, 64) gives x 384 and y 1024 - 256 = 768.
    const Case cases[] = {
        {0, 0, {0, 1024}}, {384, 256, {768, 0}}, {192, 64, {384, 768}}, {96, 256, {192, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->pixelToDesign(c.px, c.py), c.design) << c.px << ", " << c.py;
    }
}

TEST_F(RenderViewPlainTest, WithoutADisplayTheViewIsHeadless) {
    // The test environment names the offscreen driver, as headless runs do.
    auto view = eng::RenderView::create("vorlain");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->name(), "vorlain");
    EXPECT_NE(view->sdlRenderer(), nullptr);
}

}  // namespace
