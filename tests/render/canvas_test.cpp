/*
 * Checks what a canvas holds after nodes are drawn into it, mostly by saving it as a PNG or
 * showing its texture in a frame, then comparing single pixels with colours worked out by hand.
 * The parameterised tests start the engine on the backend they are given before they create a
 * canvas, then draw, save and read the file back from the data folder. The blend test computes its
 * expected pixels from a small model of the blend equations in premultiplied colour. The remaining
 * tests cover saving to disk, including a full one, and creating a canvas when there is no render
 * view.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/render/renderer.h"
#include "engine/scene/image_node.h"
#include "render_fixture.h"
#include "support/nearly_full_disk.h"

namespace {

using eng::Color4B;
using render_test::Backend;
using render_test::near;
using render_test::Picture;

// These are straight alpha: kHalfBlue is full blue at alpha 128, so its premultiplied form would
// be {0, 0, 128, 128}.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kHalfBlue{0, 0, 255, 128};
constexpr Color4B kClear{0, 0, 0, 0};

class CanvasTest : public render_test::RenderTest, public ::testing::WithParamInterface<Backend> {};

// A 64 x 128 canvas: one pixel is 12 design units across and 8 up.
TEST_P(CanvasTest, SavesAnUprightPngWithStraightAlpha) {
    start(GetParam());
    auto canvas = eng::Canvas::create(64, 128);
    ASSERT_TRUE(canvas);
    auto root = eng::Node::create();
    // Bottom-left quarter-width strip: x 0..384, y 0..256 -> columns 0..31, rows 96..127.
    root->addChild(eng::ColourLayer::create(kRed, 384, 256));
    // Half-transparent picture in the top-left corner: columns 0..15, rows 0..15.
    auto picture = eng::ImageNode::createWithTexture(solidTexture(192, 128, kHalfBlue));
    // The position is the picture's centre: 192 x 128 about (96, 960) spans x 0..192 and y
    // 896..1024, which is the top-left corner because y runs upwards.
    picture->setPosition(96, 960);
    root->addChild(std::move(picture));
    canvas->draw(*root);
    ASSERT_TRUE(canvas->saveToFile("Image_Save.png"));

    // saveToFile takes a bare name and the file lands in the data folder, so reading it back needs
    // the folder put in front.
    Picture png(data() + "Image_Save.png");
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 64);
    EXPECT_EQ(png.height(), 128);
    EXPECT_TRUE(png.hasAlpha);
    // Row 120 is near the bottom of the PNG, whose rows run down while design y runs up. A picture
    // saved upside down would have the strip in rows 0..31 and fail here.
    EXPECT_TRUE(near(png.at(8, 120), kRed)) << "bottom strip at the bottom";
    EXPECT_TRUE(near(png.at(8, 8), kHalfBlue)) << "soft picture keeps its colour and alpha";
    EXPECT_TRUE(near(png.at(48, 60), kClear)) << "untouched pixels stay transparent";
    // Same row as the strip but column 40, past its last column 31, so this catches a strip drawn
    // too wide.
    EXPECT_TRUE(near(png.at(40, 120), kClear));
}

TEST_P(CanvasTest, DrawsTheNodeUnderItsOwnTransform) {
    start(GetParam());
    auto canvas = eng::Canvas::create(64, 128);
    ASSERT_TRUE(canvas);
    // A screen layer at half scale shrinks about the window's centre.
    auto layer = eng::Layer::create();
    // Half scale about the centre (384, 512) leaves x 192..576 and y 256..768, which is columns
    // 16..47 and rows 32..95. The green probes at (20, 40) and (32, 64) lie inside; (10, 20) and
    // (54, 110) lie outside. Scaling about a corner instead would colour one of the outer probes.
    layer->setScale(0.5f);
    layer->addChild(eng::ColourLayer::create(kGreen));
    canvas->draw(*layer);
    ASSERT_TRUE(canvas->saveToFile("layer.png"));

    Picture png(data() + "layer.png");
    ASSERT_TRUE(png.loaded());
    EXPECT_TRUE(near(png.at(32, 64), kGreen));
    EXPECT_TRUE(near(png.at(20, 40), kGreen));
    EXPECT_TRUE(near(png.at(10, 20), kClear));
    EXPECT_TRUE(near(png.at(54, 110), kClear));
}

TEST_P(CanvasTest, TextureShownFlippedVerticallyLooksUpright) {
    start(GetParam());
    auto canvas = eng::Canvas::create(768, 1024);
    ASSERT_TRUE(canvas);
    auto content = eng::ColourLayer::create(kRed, 768, 512);  // the bottom half
    canvas->draw(*content);

    EXPECT_EQ(eng::ImageNode::createWithTexture(canvas->texture())->contentSize(),
              eng::Size(768, 1024));
    auto frame = frameShowingFlipped(*runEmptyScene(), canvas->texture());
    ASSERT_TRUE(frame->loaded());
    EXPECT_TRUE(near(frame->at(100, 900), kRed));
    // The canvas is transparent in its top half, so the empty scene's black shows through. A
    // missing or doubled flip would swap this probe with the red one.
    EXPECT_TRUE(near(frame->at(100, 100), Color4B{0, 0, 0, 255}));
}

// Straight pictures blended into a transparent canvas leave premultiplied colour; showing
// the canvas as straight alpha would darken every soft edge a second time.
TEST_P(CanvasTest, SoftEdgesKeepTheirBrightnessWhenTheCanvasIsShown) {
    start(GetParam());
    auto canvas = eng::Canvas::create(768, 1024);
    ASSERT_TRUE(canvas);
    auto soft = eng::ImageNode::createWithTexture(solidTexture(200, 200, kHalfBlue));
    soft->setPosition(384, 512);
    canvas->draw(*soft);

    eng::Scene* scene = runEmptyScene();
    scene->addChild(eng::ColourLayer::create(Color4B{255, 255, 255, 255}));
    auto frame = frameShowingFlipped(*scene, canvas->texture());
    ASSERT_TRUE(frame->loaded());
    // Over white, alpha 128 leaves 255 * (1 - 128/255) = 127 in red and green, and blue comes to
    // 128 + 127 = 255. If the canvas's blue of 128 were multiplied by alpha again it would add
    // only 64, giving 191, far outside the tolerance of 4.
    EXPECT_TRUE(near(frame->at(384, 512), Color4B{127, 127, 255, 255}, 4));
}

// Draws its picture over the whole window as a batch of triangles, the way particles draw.
class TrianglesNode : public eng::Node {
public:
    TrianglesNode(std::shared_ptr<eng::Texture> texture, eng::BlendMode blend)
        : m_texture(std::move(texture)), m_blend(blend) {}
    void draw(eng::Renderer& renderer, const eng::Affine& world) override {
        const eng::Color4B white{255, 255, 255, 255};
        // Texture v is 1 at the bottom corners and 0 at the top ones, because picture rows run
        // down while design y runs up. The corners pass through the world transform here, so the
        // renderer receives them already placed.
        const eng::Vertex corners[4] = {{world.apply({0, 0}), white, 0, 1},
                                        {world.apply({768, 0}), white, 1, 1},
                                        {world.apply({768, 1024}), white, 1, 0},
                                        {world.apply({0, 1024}), white, 0, 0}};
        // Two triangles share the diagonal from corner 0 to corner 2 and together cover the
        // rectangle once; an overlap would blend those pixels twice.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer.drawTriangles(m_texture.get(), corners, indices, m_blend);
    }

private:
    // Shared ownership keeps the picture alive for as long as the node, since draw hands the
    // renderer only a raw pointer.
    std::shared_ptr<eng::Texture> m_texture;
    eng::BlendMode m_blend;
};

// The blend equations, in the premultiplied colour a canvas holds (channels 0..1).
struct Premultiplied {
    float r, g, b, a;
};

// The source is always given as straight alpha and multiplied here, even for Premultiplied mode,
// which therefore shares Alpha's equation. For kSoft over teal in Alpha mode, red is 100, green 50
// + 120 * 0.498 = 110 and blue 25 + 160 * 0.498 = 105, with alpha 255.
Premultiplied blended(eng::BlendMode mode, Color4B source, Premultiplied dst) {
    const float a = source.a / 255.0f;
    const float r = source.r / 255.0f * a, g = source.g / 255.0f * a, b = source.b / 255.0f * a;
    switch (mode) {
        case eng::BlendMode::Alpha:
        case eng::BlendMode::Premultiplied:
            return {r + dst.r * (1 - a), g + dst.g * (1 - a), b + dst.b * (1 - a),
                    a + dst.a * (1 - a)};
        // Light is added and capped at 1, but the destination keeps its alpha, so adding to an
        // empty canvas leaves the pixel invisible.
        case eng::BlendMode::Additive:
            return {std::min(1.0f, dst.r + r), std::min(1.0f, dst.g + g), std::min(1.0f, dst.b + b),
                    dst.a};
        // The destination is replaced rather than covered: over teal the result still has the
        // source's alpha of 128.
        case eng::BlendMode::Opaque:
            return {r, g, b, a};
    }
    return dst;
}

// What a PNG stores for it: straight alpha (the colour of an invisible pixel is anything).
Color4B straight(Premultiplied p) {
    const auto byte = [](float v) {
        return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    // Returning early also avoids dividing by zero when colour was added to a pixel of alpha 0.
    if (p.a <= 0) return {0, 0, 0, 0};
    return {byte(p.r / p.a), byte(p.g / p.a), byte(p.b / p.a), byte(p.a)};
}

TEST_P(CanvasTest, EveryBlendModeSavesWhatItsEquationGives) {
    start(GetParam());
    // A half-transparent picture; in premultiplied mode it comes as premultiplied pixels.
    constexpr Color4B kSoft{200, 100, 50, 128};
    // kSoft times 128/255, rounded: 200, 100 and 50 become 100, 50 and 25. The two constants must
    // change together, because the expected value is computed from kSoft in every mode.
    constexpr Color4B kSoftPremultiplied{100, 50, 25, 128};
    constexpr Color4B kTeal{0, 120, 160, 255};
    const Premultiplied transparent{0, 0, 0, 0};
    const Premultiplied teal{0, 120 / 255.0f, 160 / 255.0f, 1};
    struct Mode {
        const char* name;
        eng::BlendMode mode;
    };
    const Mode modes[] = {{"alpha", eng::BlendMode::Alpha},
                          {"additive", eng::BlendMode::Additive},
                          {"opaque", eng::BlendMode::Opaque},
                          {"premultiplied", eng::BlendMode::Premultiplied}};
    for (const Mode& m : modes) {
        const bool premultipliedPixels = m.mode == eng::BlendMode::Premultiplied;
        const auto picture = solidTexture(8, 8, premultipliedPixels ? kSoftPremultiplied : kSoft);
        for (const bool onTeal : {false, true}) {
            for (const bool asTriangles : {false, true}) {
                SCOPED_TRACE(std::string(m.name) + (onTeal ? " over teal" : " over nothing") +
                             (asTriangles ? " as triangles" : " as a picture"));
                auto canvas = eng::Canvas::create(16, 16);
                ASSERT_TRUE(canvas);
                auto root = eng::Node::create();
                if (onTeal) root->addChild(eng::ColourLayer::create(kTeal));
                if (asTriangles) {
                    root->addChild(std::make_unique<TrianglesNode>(picture, m.mode));
                } else {
                    auto image = eng::ImageNode::createWithTexture(picture);
                    image->setPosition(384, 512);
                    // Stretches the 8 x 8 picture over the full 768 x 1024 design area, the same
                    // area TrianglesNode covers, so both ways of drawing must give the same pixel.
                    image->setScale(768 / 8.0f, 1024 / 8.0f);
                    image->setBlendMode(m.mode);
                    root->addChild(std::move(image));
                }
                canvas->draw(*root);
                ASSERT_TRUE(canvas->saveToFile("blend.png"));
                Picture png(data() + "blend.png");
                ASSERT_TRUE(png.loaded());
                const Color4B want = straight(blended(m.mode, kSoft, onTeal ? teal : transparent));
                const Color4B got = png.at(8, 8);
                // Only additive over nothing comes here; the other modes leave alpha 128 on an
                // empty canvas.
                if (want.a == 0) {
                    EXPECT_EQ(got.a, 0);
                } else {
                    // At alpha 128, turning a stored premultiplied byte back to straight colour
                    // roughly doubles its rounding error, so an exact match cannot be expected.
                    EXPECT_TRUE(near(got, want, 4));
                }
            }
        }
    }
}

TEST_P(CanvasTest, ACanvasWhoseRendererHasGoneFailsCleanlyWithALogLine) {
    start(GetParam());
    auto canvas = eng::Canvas::create(64, 64);
    ASSERT_TRUE(canvas);
    auto content = eng::ColourLayer::create(kRed);
    canvas->draw(*content);
    // A new render view: the old renderer goes, and the canvas's pixels with it.
    engine().setRenderView(eng::RenderView::createHeadless("render test", 96, 128));

    // The canvas object outlives its pixels, so both drawing and saving must notice that and
    // refuse. Together they account for the two warnings counted below.
    canvas->draw(*content);
    EXPECT_FALSE(canvas->saveToFile("gone.png"));
    EXPECT_FALSE(std::filesystem::exists(data() + "gone.png"));
    EXPECT_EQ(warningsMentioning("renderer has gone"), 2);
    // Shown anyway, it shows nothing; a new canvas draws as ever.
    eng::Scene* scene = runEmptyScene();
    scene->addChild(eng::ImageNode::createWithTexture(canvas->texture()));
    engine().step(1.0 / 60.0);
    auto fresh = eng::Canvas::create(64, 64);
    ASSERT_TRUE(fresh);
    fresh->draw(*content);
    EXPECT_TRUE(fresh->saveToFile("fresh.png"));
}

INSTANTIATE_TEST_SUITE_P(Backends, CanvasTest,
                         ::testing::Values(Backend::OffscreenGl, Backend::Software),
                         render_test::backendName);

using CanvasFileTest = render_test::RenderTest;

TEST_F(CanvasFileTest, ASaveReplacesTheOldFileWholeLeavingNoTemporary) {
    start(Backend::OffscreenGl);
    auto canvas = eng::Canvas::create(32, 32);
    ASSERT_TRUE(canvas);
    const auto fill = [&](Color4B colour) {
        // An opaque layer covers the entire canvas, so nothing of the previous fill can show
        // through.
        auto layer = eng::ColourLayer::create(colour);
        canvas->draw(*layer);
    };
    fill(kRed);
    ASSERT_TRUE(canvas->saveToFile("Image_Save.png"));
    fill(kGreen);
    ASSERT_TRUE(canvas->saveToFile("Image_Save.png"));
    Picture png(data() + "Image_Save.png");
    ASSERT_TRUE(png.loaded());
    EXPECT_TRUE(near(png.at(16, 16), kGreen));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data())) {
        files.push_back(entry.path().filename().string());
    }
    // The complete folder listing is compared, so a leftover file fails the test whatever its
    // name, and nothing else may be written to the data folder here.
    EXPECT_EQ(files, std::vector<std::string>{"Image_Save.png"}) << "no temporary file left";
}

// On a full disk a save used to report success and leave an empty file in place of the
// player's photo.
TEST_F(CanvasFileTest, OnAFullDiskASaveFailsWithTheReasonAndTheOldPictureStaysWhole) {
    start(Backend::OffscreenGl, 64, 64);
    eng::Scene* scene = runEmptyScene();
    auto canvas = eng::Canvas::create(64, 64);
    ASSERT_TRUE(canvas);
    // The canvas saver ignores `dir` because a canvas saves into the writable folder, which the
    // loop points at the disk; a screenshot takes a full path.
    struct Saver {
        const char* what;
        std::string file;
        std::function<bool(const std::string& dir)> save;
    };
    const Saver savers[] = {
        {"canvas", "Image_Save.png",
         [&](const std::string&) { return canvas->saveToFile("Image_Save.png"); }},
        {"screenshot", "shot.png",
         [&](const std::string& dir) { return engine().saveScreenshot(dir + "shot.png"); }},
    };
    for (const Saver& saver : savers) {
        SCOPED_TRACE(saver.what);
        NearlyFullDisk disk(4096);
        eng::setWritableDir(disk.dir());
        scene->removeAllChildren();
        scene->addChild(eng::ColourLayer::create(kRed));
        canvas->draw(*scene);
        engine().step(1.0 / 60.0);
        ASSERT_TRUE(saver.save(disk.dir()));

        disk.fill();
        auto noise = eng::ImageNode::createWithTexture(noiseTexture(64, 64));
        noise->setPosition(384, 512);
        // 64 * 12 = 768 and 64 * 16 = 1024, so the noise hides all the red, and on the 64 x 64
        // canvas each noise pixel lands on one canvas pixel. Red read back later can only come
        // from the first save.
        noise->setScale(12.0f, 16.0f);
        scene->addChild(std::move(noise));
        canvas->draw(*scene);
        engine().step(1.0 / 60.0);
        // Counted after the drawing, so that only lines logged by the save itself are measured.
        const std::size_t linesBefore = log().size();
        EXPECT_FALSE(saver.save(disk.dir()));
        ASSERT_EQ(log().size(), linesBefore + 1) << "one log line for the failed save";
        // The error depends on how the disk is provided: a real file system reports ENOSPC when
        // full, otherwise the write is expected to fail with EFBIG. The log line must carry the
        // system's own text for it.
        const std::string reason = std::strerror(disk.isRealFileSystem() ? ENOSPC : EFBIG);
        EXPECT_NE(log().back().find(reason), std::string::npos) << log().back();
        EXPECT_NE(log().back().find(saver.file), std::string::npos) << log().back();

        Picture old(disk.dir() + saver.file);
        ASSERT_TRUE(old.loaded()) << "the old picture stays whole";
        EXPECT_TRUE(near(old.at(32, 32), kRed));
        for (const auto& entry : std::filesystem::directory_iterator(disk.dir())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path();
        }
    }
    // Each disk object ends with its loop pass, so the writable folder must not be left pointing
    // at the last one.
    eng::setWritableDir(data());
}

TEST_F(CanvasFileTest, NoCanvasWithoutARenderView) {
    // start() is not called, so this runs before the test has made an engine; the second call has
    // an engine but no view. Both must return null and log their own warning.
    EXPECT_EQ(eng::Canvas::create(768, 1024), nullptr);
    eng::Engine viewless;
    EXPECT_EQ(eng::Canvas::create(768, 1024), nullptr);
    EXPECT_EQ(warningsMentioning("canvas"), 2);
}

}  // namespace
