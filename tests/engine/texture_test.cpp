#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/actions/action.h"
#include "engine/platform/files.h"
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
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 128));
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

}  // namespace
