#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/actions/action.h"
#include "engine/platform/files.h"
#include "engine/render/picture_decoder.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/image_node.h"
#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;

/// Pictures in a folder of their own, used as the asset root for the test.
class TextureTest : public EngineTest {
protected:
    TextureTest() : m_previousRoot(eng::assetRoot()) {
        m_dir = fs::temp_directory_path() / ("miravelle-textures-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        eng::setAssetRoot(m_dir.string());
        writePicture("small.png", 40, 30);
        writePicture("wide.png", 200, 50);
        std::ofstream(m_dir / "broken.png") << "\x89PNG but not really a picture";
    }
    ~TextureTest() override {
        eng::setAssetRoot(m_previousRoot);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    void writePicture(const std::string& name, int w, int h) {
        // Shaded across, so each pixel counts: a picture of one colour holds only one.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int x = 0; x < w; ++x) {
            const SDL_Rect column{x, 0, 1, h};
            SDL_FillRect(s, &column, SDL_MapRGBA(s->format, 200, Uint8(x), 50, 128));
        }
        IMG_SavePNG(s, (m_dir / name).c_str());
        SDL_FreeSurface(s);
    }

    fs::path m_dir;
    std::string m_previousRoot;
};

TEST_F(TextureTest, AMissingOrBrokenPictureGivesAnEmptyNodeAndOneWarning) {
    for (const char* name : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(name);
        m_log.clear();
        auto first = eng::ImageNode::create(name);
        auto second = eng::ImageNode::create(name);
        second->setTexture(name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->contentSize(), eng::Size(0, 0));
        EXPECT_TRUE(first->texture()->isEmpty());
        EXPECT_EQ(first->textureName(), name);
        EXPECT_EQ(warnings(), 1);
    }
}

TEST_F(TextureTest, ANewPictureBringsItsSize) {
    auto node = eng::ImageNode::create("small.png");
    EXPECT_EQ(node->contentSize(), eng::Size(40, 30));
    EXPECT_EQ(node->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    node->setTexture("wide.png");
    EXPECT_EQ(node->contentSize(), eng::Size(200, 50));
    EXPECT_EQ(node->textureName(), "wide.png");
    node->setTexture("missing.png");
    EXPECT_EQ(node->contentSize(), eng::Size(0, 0));
    EXPECT_EQ(warnings(), 1);
}

/// Buttons over a layer that takes every touch that reaches it.
class ButtonTouchTest : public TextureTest {
protected:
    struct Answer {
        bool pressed;       ///< the button fired
        bool reachedUnder;  ///< the layer below got the touch instead
    };

    ButtonTouchTest() {
        m_screen = add(eng::Layer::create());
        auto listener = std::make_unique<eng::TouchListener>();
        listener->onBegan = [this](eng::Touch&) { return ++m_under, true; };
        m_screen->addTouchListener(std::move(listener));
    }
    /// A `w` x `h` picture, clear but for `drawn` (rows counted from the top).
    void writePartlyDrawn(const std::string& name, int w, int h, SDL_Rect drawn) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, &drawn, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        IMG_SavePNG(s, (m_dir / name).c_str());
        SDL_FreeSurface(s);
    }
    /// Taps `point` through the dispatcher, once, on a button of `picture` standing at
    /// (200, 200) in its own menu, its pictures flipped as asked.
    Answer tap(const std::string& picture, eng::Vec2 point, bool flipX = false,
               bool flipY = false) {
        int pressed = 0;
        auto button = eng::ImageButton::create(picture, picture,
                                               [&pressed](eng::ImageButton*) { ++pressed; });
        for (eng::ImageNode* image : {button->normalImage(), button->pressedImage()}) {
            image->setFlippedX(flipX);
            image->setFlippedY(flipY);
        }
        auto* menu = m_screen->addChild(eng::ButtonMenu::create(std::move(button)), 100);
        menu->setPosition(200, 200);
        m_under = 0;
        m_engine.queueTouchBegan(1, point);
        m_engine.queueTouchEnded(1, point);
        frames(1);
        m_screen->removeChild(menu);
        frames(1);
        EXPECT_LE(pressed + m_under, 1) << "one touch, one answer";
        return {pressed == 1, m_under == 1};
    }

private:
    eng::Layer* m_screen = nullptr;
    int m_under = 0;
};

// A button's picture may be drawn in part of its canvas: only that part takes touches, and a
// touch on the clear margin reaches whatever lies under the button.
TEST_F(ButtonTouchTest, AButtonTakesTouchesOnlyWhereItsPictureDraws) {
    // 100 x 60, drawn in columns 30..69 and rows 10..29 from the top; and a wholly clear one.
    writePartlyDrawn("framed.png", 100, 60, {30, 10, 40, 20});
    writePartlyDrawn("clear.png", 100, 60, {0, 0, 0, 0});
    struct Case {
        const char* picture;
        eng::Vec2 point;
        bool pressed;
    };
    // The button stands at (200, 200): its box runs 150..250 across and 170..230 up, the
    // framed picture draws 180..220 across and 200..220 up.
    const Case cases[] = {
        {"framed.png", {200, 210}, true},  {"framed.png", {181, 219}, true},
        {"framed.png", {160, 180}, false}, {"framed.png", {200, 190}, false},
        {"framed.png", {240, 225}, false}, {"clear.png", {160, 180}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.point.x) + ", " +
                     std::to_string(c.point.y));
        const Answer answer = tap(c.picture, c.point);
        EXPECT_EQ(answer.pressed, c.pressed);
        EXPECT_EQ(answer.reachedUnder, !c.pressed);
    }
}

// A flipped picture draws its mirror image, and its drawn part takes the touches there: the
// touch used to be taken where the unflipped picture would have drawn.
TEST_F(ButtonTouchTest, AFlippedButtonTakesTouchesWhereItsPictureIsDrawn) {
    // 100 x 60, drawn in columns 10..39 and rows 5..24 from the top: its top-left part only.
    writePartlyDrawn("corner.png", 100, 60, {10, 5, 30, 20});
    // The button's box runs 150..250 across and 170..230 up. Its picture draws 160..190
    // across and 205..225 up; flipped across, 210..240; flipped up, 175..195.
    struct Corner {
        const char* name;
        eng::Vec2 point;
        bool flipX, flipY;
    };
    const Corner corners[] = {{"top left", {175, 215}, false, false},
                              {"top right", {225, 215}, true, false},
                              {"bottom left", {175, 185}, false, true},
                              {"bottom right", {225, 185}, true, true}};
    for (const Corner& flip : corners) {
        for (const Corner& at : corners) {
            SCOPED_TRACE(std::string("drawn at the ") + flip.name + ", tapped at the " + at.name);
            const Answer answer = tap("corner.png", at.point, flip.flipX, flip.flipY);
            EXPECT_EQ(answer.pressed, &flip == &at);
            EXPECT_EQ(answer.reachedUnder, &flip != &at);
        }
    }
}

TEST_F(TextureTest, PicturesAreDecodedOnceAndConvertedToRgba) {
    auto texture = m_engine.textures().get("small.png");
    EXPECT_EQ(m_engine.textures().get("small.png"), texture);
    ASSERT_NE(texture->surface(), nullptr);
    EXPECT_EQ(texture->surface()->format->format, Uint32(SDL_PIXELFORMAT_RGBA32));
}

TEST_F(TextureTest, AFrameAnimationShowsEachFrameFromTheCache) {
    auto* node = add(eng::ImageNode::create("small.png"));
    const auto small = node->texture();
    node->runAction(eng::animate({{"wide.png", "small.png", "wide.png"}, 0.1f}));
    std::vector<std::string> shown;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        if (shown.empty() || shown.back() != node->textureName())
            shown.push_back(node->textureName());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"wide.png", "small.png", "wide.png"}));
    EXPECT_EQ(m_engine.textures().count(), 2u);
    node->setTexture("small.png");
    EXPECT_EQ(node->texture(), small);
}

// At a scene change the pictures no node shows go, unless the new screen asked for them (for
// itself or for the screens after it) and they fit the budget.
TEST_F(TextureTest, ASceneChangeKeepsWhatIsShownAndWhatTheNewScreenAskedForWithinTheBudget) {
    struct Case {
        const char* name;
        bool askedForAgain;  ///< by the new screen, after it began
        std::size_t budgetBytes;
        bool unshownStays;
    };
    // small.png is 40 x 30 (4,800 bytes), wide.png 200 x 50 (40,000 bytes).
    const Case cases[] = {
        {"asked for by the screen before only", false, 1u << 20, false},
        {"asked for again, within the budget", true, 40000, true},
        {"asked for again, beyond the budget", true, 39999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.textures().clear();
        m_engine.setTextureBudget(c.budgetBytes);
        (void)m_engine.textures().get("wide.png");
        (void)m_engine.textures().get("missing.png");
        auto next = eng::Scene::create();
        next->addChild(eng::ImageNode::create("small.png"));
        m_engine.textures().beginScreen();
        if (c.askedForAgain) m_engine.textures().prefetch("wide.png");
        m_engine.replaceScene(std::move(next));
        frames(1);
        EXPECT_EQ(m_engine.textures().find("wide.png") != nullptr, c.unshownStays);
        EXPECT_NE(m_engine.textures().find("small.png"), nullptr) << "shown, so kept";
        EXPECT_EQ(m_engine.textures().find("missing.png"), nullptr);
    }
    m_engine.setTextureBudget(eng::Engine::kDefaultTextureBudget);
    (void)m_engine.textures().get("missing.png");
    EXPECT_EQ(warnings(), 1) << "a missing picture asked for again is not reported again";
}

// Pictures decoded ahead count toward the budget, on the decoding threads as between frames:
// what would not fit is left to be decoded when it is shown, and the log says so once a
// screen.
TEST_F(TextureTest, DecodingAheadStopsAtTheBudgetAndSaysSoOnceAScreen) {
    // Each 100 x 100 (40,000 bytes); two fit.
    constexpr int kPictures = 6;
    for (int i = 0; i < kPictures; ++i) writePicture("p" + std::to_string(i) + ".png", 100, 100);
    for (const int threads : {eng::PictureLoader::defaultThreads(), 0}) {
        SCOPED_TRACE(std::to_string(threads) + " decoding threads");
        m_engine.textures().clear();
        m_engine.textures().setDecodingThreads(threads);
        m_engine.setTextureBudget(100000);
        m_log.clear();
        const std::uint64_t decodes = eng::Texture::fileDecodes();
        const std::uint64_t leftOut = m_engine.textures().leftOutAhead();
        for (int screen = 0; screen < 2; ++screen) {
            m_engine.textures().beginScreen();
            for (int i = 0; i < kPictures; ++i) {
                m_engine.textures().prefetch("p" + std::to_string(i) + ".png");
            }
            m_engine.finishWorkAhead();
            EXPECT_LE(m_engine.textures().laterBytes(), 100000u);
        }
        EXPECT_EQ(eng::Texture::fileDecodes() - decodes, 2u) << "what fits, once";
        EXPECT_EQ(m_engine.textures().leftOutAhead() - leftOut, 8u);
        EXPECT_EQ(warnings(), 2) << "a line a screen";
        int held = 0;
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            if (m_engine.textures().find(name)) ++held;
            EXPECT_EQ(m_engine.textures().get(name)->pixelWidth(), 100) << "when shown";
        }
        EXPECT_EQ(held, 2);
        EXPECT_EQ(warnings(), 2) << "a picture decoded when shown is no fault";
    }
    m_engine.textures().setDecodingThreads(eng::PictureLoader::defaultThreads());
    m_engine.setTextureBudget(eng::Engine::kDefaultTextureBudget);
}

TEST_F(TextureTest, GpuCopiesAreMadeOncePerRendererAndBlend) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* first = SDL_CreateSoftwareRenderer(target);
    SDL_Renderer* second = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(first && second) << SDL_GetError();

    auto texture = m_engine.textures().get("small.png");
    SDL_Texture* copy = texture->gpuTexture(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(texture->surface(), nullptr) << "the pixels live on in the GPU copy only";
    EXPECT_EQ(texture->gpuTexture(first), copy);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(copy, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    int w = 0, h = 0;
    SDL_QueryTexture(texture->gpuTexture(second), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(eng::Texture::empty()->gpuTexture(first), nullptr);
    // A copy made from the file again, for a renderer that blends no premultiplied colour.
    w = h = 0;
    SDL_QueryTexture(texture->straightCopy(first), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(warnings(), 0);

    // Pixels that can no longer be had (the file went) give no copy and one warning.
    fs::remove(m_dir / "small.png");
    eng::Texture::releaseGpuCopies(second);
    EXPECT_EQ(texture->gpuTexture(second), nullptr);
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(texture->size(), eng::Size(40, 30)) << "what was laid out keeps its size";

    eng::Texture::releaseGpuCopies(second);
    SDL_DestroyRenderer(second);
    eng::Texture::releaseGpuCopies(first);
    SDL_DestroyRenderer(first);
    SDL_FreeSurface(target);
}

// Pixels let go after an upload are decoded again for another renderer; a file gone by then
// is reported once, not on every frame that asks.
TEST_F(TextureTest, APictureThatCannotBeDecodedAgainIsReportedOnce) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* first = SDL_CreateSoftwareRenderer(target);
    SDL_Renderer* second = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(first && second) << SDL_GetError();
    auto texture = m_engine.textures().get("small.png");
    ASSERT_NE(texture->gpuTexture(first), nullptr);
    fs::remove(m_dir / "small.png");
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(texture->gpuTexture(second), nullptr);
    EXPECT_EQ(warnings(), 1);
    eng::Texture::releaseGpuCopies(second);
    SDL_DestroyRenderer(second);
    eng::Texture::releaseGpuCopies(first);
    SDL_DestroyRenderer(first);
    SDL_FreeSurface(target);
}

// Big-endian fields for picture headers made by hand.
std::string bigEndian(std::uint32_t v, int count) {
    std::string out;
    for (int i = count - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// A PNG that is all header: its IHDR states w x h, and no pixel data follows.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    const std::string ihdr =
        "IHDR" + bigEndian(w, 4) + bigEndian(h, 4) + "\x08\x06" + std::string(3, '\0');
    const auto crc =
        std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + ihdr + bigEndian(crc, 4) +
           bigEndian(0, 4) + "IEND\xae\x42\x60\x82";
}

// Pictures are held to what can be shown before they are decoded: the size comes from the
// header, so a small file that claims gigabytes of pixels costs nothing. One warning names
// the file and what is wrong, however often it is asked for and drawn.
TEST_F(TextureTest, HostilePicturesAreRefusedFromTheirHeaderWithOneWarning) {
    const int limit = eng::maxPictureSide();
    writePicture("widest.png", limit, 1);
    writePicture("too_wide.png", limit + 1, 1);
    const std::string side = std::to_string(limit + 1);
    std::string cut;
    {
        std::ifstream in(m_dir / "small.png", std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), {});
        cut.resize(40);
    }
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + bigEndian(16, 2) + "JFIF" +
                             std::string(10, '\0') + "\xFF\xC0" + bigEndian(11, 2) + "\x08" +
                             bigEndian(60000, 2) + bigEndian(60000, 2) + "\x01" +
                             std::string(3, '\0');
    const auto littleEndian = [](std::uint32_t v) {
        const std::string big = bigEndian(v, 4);
        return std::string(big.rbegin(), big.rend());
    };
    // A BITMAPINFOHEADER stating 100000 pixels across and 5 rows stored top down.
    const std::string bmp = "BM" + std::string(12, '\0') + littleEndian(40) + littleEndian(100000) +
                            littleEndian(std::uint32_t(-5)) + std::string(30, '\0');
    struct Case {
        const char* file;
        std::string bytes;  ///< empty: written above
        std::string reason;
    };
    const Case cases[] = {
        {"claims_30000.png", pngHeaderOnly(30000, 30000), "30000 x 30000 pixels"},
        {"too_wide.png", "", side + " x 1 pixels"},
        {"claims_60000.jpg", jpeg, "JPEG header says 60000 x 60000"},
        {"claims_100000.bmp", bmp, "BMP header says 100000 x 5"},
        {"cut.png", cut, "cut short"},
        {"empty.png", " ", "not a PNG, JPEG or BMP"},
        {"drawing.png", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>",
         "not a PNG, JPEG or BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_log.clear();
        if (!c.bytes.empty()) std::ofstream(m_dir / c.file, std::ios::binary) << c.bytes;
        auto* first = add(eng::ImageNode::create(c.file));
        auto* second = add(eng::ImageNode::create(c.file));
        frames(3);
        EXPECT_TRUE(first->texture()->isEmpty());
        EXPECT_EQ(second->contentSize(), eng::Size(0, 0));
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log[0].find(c.file), std::string::npos) << m_log[0];
        EXPECT_NE(m_log[0].find(c.reason), std::string::npos) << m_log[0];
    }
    m_log.clear();
    EXPECT_EQ(eng::ImageNode::create("widest.png")->contentSize(), eng::Size(float(limit), 1));
    EXPECT_TRUE(m_log.empty());
}

}  // namespace
