#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"
#include "engine/render/texture.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"

namespace render_test {

/// The two SDL paths a headless view can take.
enum class Backend { OffscreenGl, Software };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::OffscreenGl ? "OffscreenGl" : "Software";
}

/// A decoded PNG as RGBA32, freed with the object.
struct Picture {
    SDL_Surface* surface = nullptr;
    /// Whether the file itself stores an alpha channel.
    bool hasAlpha = false;
    explicit Picture(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format);
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return surface != nullptr; }
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }
    /// The pixel at column x, row y (row 0 at the top, as the file stores it).
    eng::Color4B at(int x, int y) const {
        const auto* p =
            static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

/// A fresh engine with a headless render view, a temporary asset root and writable
/// directory, and the log captured.
class RenderTest : public ::testing::Test {
protected:
    RenderTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "miravelle-render-XXXXXX").string();
        m_root = mkdtemp(pattern.data()) ? pattern : std::string("/tmp/miravelle-render");
        std::filesystem::create_directories(assets());
        std::filesystem::create_directories(data());
        eng::setAssetRoot(assets());
        eng::setWritableDir(data());
        eng::Log::setStderrEnabled(false);
        m_sink = eng::Log::addSink([this](std::string_view line) { m_log.emplace_back(line); });
        eng::Random::seed(7);
    }

    ~RenderTest() override {
        m_engine.reset();
        if (m_ownsDummyVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        eng::Log::removeSink(m_sink);
        eng::Log::setStderrEnabled(true);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    /// Starts the engine on a headless view of the given pixel size. The software back-end
    /// is forced by having video already up on SDL's dummy driver, which the offscreen path
    /// cannot share.
    void start(Backend backend = Backend::OffscreenGl, int pixelWidth = 768,
               int pixelHeight = 1024) {
        if (backend == Backend::Software && !m_ownsDummyVideo) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
            m_ownsDummyVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        m_engine = std::make_unique<eng::Engine>();
        m_engine->setRenderView(
            eng::RenderView::createHeadless("render test", pixelWidth, pixelHeight));
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m_engine->renderView()->sdlRenderer(), &info);
        const bool software = std::string(info.name) == "software";
        ASSERT_EQ(software, backend == Backend::Software) << "renderer in use: " << info.name;
    }

    eng::Engine& engine() { return *m_engine; }
    /// Ends the engine, as an application that ends does.
    void stopEngine() { m_engine.reset(); }
    /// Runs an empty scene and hands it back for the test to fill.
    eng::Scene* runEmptyScene() {
        m_engine->runScene(eng::Scene::create());
        return m_engine->runningScene();
    }

    /// Adds an image of `texture` at the window's centre, flipped upright as a canvas's
    /// picture must be, draws one frame and reads that frame back.
    std::unique_ptr<Picture> frameShowingFlipped(eng::Scene& scene,
                                                 std::shared_ptr<eng::Texture> texture) {
        auto preview = eng::ImageNode::createWithTexture(texture);
        preview->setPosition(384, 512);
        preview->setFlippedY(true);
        scene.addChild(std::move(preview));
        m_engine->step(1.0 / 60.0);
        EXPECT_TRUE(m_engine->saveScreenshot(data() + "frame.png"));
        return std::make_unique<Picture>(data() + "frame.png");
    }

    std::string assets() const { return m_root + "/assets/"; }
    std::string data() const { return m_root + "/data/"; }
    const std::string& root() const { return m_root; }

    int warningsMentioning(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_log) {
            if (line.find("warning") != std::string::npos && line.find(text) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }
    const std::vector<std::string>& log() const { return m_log; }

    /// A picture that does not compress (opaque noise), so its PNG is many pages long.
    static std::shared_ptr<eng::Texture> noiseTexture(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        std::uint32_t state = 12345;
        auto* pixels = static_cast<std::uint32_t*>(s->pixels);
        for (int i = 0; i < w * h; ++i) {
            state = state * 1664525u + 1013904223u;
            pixels[i] = state | 0xff000000u;
        }
        return std::make_shared<eng::Texture>(s, "noise");
    }

    /// A picture of one colour, straight alpha.
    static std::shared_ptr<eng::Texture> solidTexture(int w, int h, eng::Color4B c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        return std::make_shared<eng::Texture>(s, "solid");
    }

private:
    std::unique_ptr<eng::Engine> m_engine;
    std::string m_root;
    std::vector<std::string> m_log;
    int m_sink = -1;
    bool m_ownsDummyVideo = false;
};

/// Channels within `tolerance` of each other (blending rounds).
inline ::testing::AssertionResult near(eng::Color4B actual, eng::Color4B expected,
                                       int tolerance = 3) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                      actual.a - expected.a};
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                   << "," << int(actual.a) << ") want (" << int(expected.r) << ","
                   << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_test
