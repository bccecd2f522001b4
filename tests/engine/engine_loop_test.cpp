#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/render/render_view.h"
#include "engine_fixture.h"

namespace {

using eng::Vec2;

/// Tells when it is destroyed.
class Watched : public eng::Layer {
public:
    explicit Watched(bool& destroyed) : m_destroyed(destroyed) {}
    ~Watched() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

class EngineLoopTest : public EngineTest {
protected:
    std::vector<std::string> log;
    bool oldScreenDestroyed = false;
    eng::Layer* oldScreen = add(std::make_unique<Watched>(oldScreenDestroyed));

    /// A scene whose screen schedules a 0.1 s timer in its start-up, before it is in a scene.
    std::unique_ptr<eng::Scene> nextScene() {
        auto screen = eng::Layer::create();
        screen->scheduleOnce("start", 0.1f, [this](float) { log.push_back("new screen timer"); });
        auto scene = eng::Scene::create();
        scene->addChild(std::move(screen));
        return scene;
    }
};

TEST_F(EngineLoopTest, ReplacingTheSceneTakesEffectAtTheStartOfTheNextFrame) {
    eng::Scene* oldScene = m_scene;
    oldScreen->scheduleOnce("replace", 0.5f, [&](float) {
        m_engine.replaceScene(nextScene());
        log.push_back(m_engine.runningScene() == oldScene ? "handler goes on in the old scene"
                                                          : "switched too early");
    });
    // Due in the same frame, after the replacing one: the screen is being left, so it never
    // fires, nor does its action's call-back of that frame.
    oldScreen->scheduleOnce("same frame", 0.5f, [&](float) { log.push_back("same frame"); });
    oldScreen->scheduleOnce("next frame", 0.5f + 1.0f / 60, [&](float) { log.push_back("late"); });
    oldScreen->runAction(eng::sequence(eng::delay(0.5f + 1.0f / 60),
                                       eng::callBack([&] { log.push_back("action"); })));

    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"handler goes on in the old scene"}));
    EXPECT_EQ(m_engine.runningScene(), oldScene);
    ASSERT_NE(m_engine.pendingScene(), nullptr);
    EXPECT_FALSE(oldScreenDestroyed);

    frames(1);
    EXPECT_NE(m_engine.runningScene(), oldScene);
    EXPECT_EQ(m_engine.pendingScene(), nullptr);
    EXPECT_TRUE(oldScreenDestroyed);

    // The new screen's timer counts from its first running frame: 6 frames of 1/60 after it.
    frames(5);
    EXPECT_EQ(log.size(), 1u);
    frames(1);
    EXPECT_EQ(log.back(), "new screen timer");
    frames(60);
    EXPECT_EQ(log.size(), 2u) << "nothing of the old screen ran later";
}

TEST_F(EngineLoopTest, TheLastSceneAskedForBeforeTheFrameWins) {
    enum class Call { Replace, Run };
    struct Case {
        const char* name;
        Call first, second;
    };
    const Case cases[] = {
        {"replace, then replace", Call::Replace, Call::Replace},
        {"replace, then run", Call::Replace, Call::Run},
        {"run, then replace", Call::Run, Call::Replace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto first = nextScene();
        auto second = nextScene();
        eng::Scene* secondRaw = second.get();
        auto ask = [this](Call call, std::unique_ptr<eng::Scene> scene) {
            if (call == Call::Replace) {
                m_engine.replaceScene(std::move(scene));
            } else {
                m_engine.runScene(std::move(scene));
            }
        };
        m_engine.runningScene()->runAction(eng::callBack([&] {
            ask(c.first, std::move(first));
            ask(c.second, std::move(second));
        }));
        frames(2);
        EXPECT_EQ(m_engine.runningScene(), secondRaw);
        EXPECT_EQ(m_engine.pendingScene(), nullptr);
        frames(10);
        EXPECT_EQ(m_engine.runningScene(), secondRaw);
        EXPECT_EQ(log, (std::vector<std::string>{"new screen timer"})) << "only one scene ran";
    }
}

TEST_F(EngineLoopTest, RunSceneSwitchesAtOnce) {
    m_engine.runScene(nextScene());
    EXPECT_NE(m_engine.runningScene(), m_scene);
    EXPECT_TRUE(m_engine.runningScene()->isRunning());
    EXPECT_FALSE(oldScreen->isRunning());
}

TEST_F(EngineLoopTest, AStoppedLoopFreezesTimeActionsTimersAndInput) {
    oldScreen->runAction(eng::moveTo(0.5f, {100, 0}));
    oldScreen->scheduleOnce("t", 0.25f, [&](float) { log.push_back("timer"); });
    frames(10);
    const Vec2 before = oldScreen->position();
    const double time = m_engine.time();

    m_engine.stopLoop();
    m_engine.queueBackKey();
    frames(600);
    EXPECT_EQ(oldScreen->position(), before);
    EXPECT_EQ(m_engine.time(), time);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_engine.dispatcher().pending(), 1u);

    m_engine.startLoop();
    frames(30);
    EXPECT_EQ(oldScreen->position(), Vec2(100, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
}

TEST_F(EngineLoopTest, NodesGetUpdateEachFrameOnceTheyAskForIt) {
    struct Ticker : eng::Node {
        void update(float dt) override { total += dt; }
        float total = 0;
    };
    auto* ticker = add(std::make_unique<Ticker>());
    frames(3);
    EXPECT_EQ(ticker->total, 0.0f);
    ticker->scheduleUpdate();
    frames(60);
    EXPECT_NEAR(ticker->total, 1.0f, 1e-4f);
}

TEST_F(EngineLoopTest, EachFrameDrawsTheRunningSceneIntoTheRenderView) {
    m_engine.setRenderView(eng::RenderView::createHeadless("test", 96, 128));
    // The lower half red: design y runs up from the bottom of the picture.
    add(eng::ColourLayer::create({255, 0, 0, 255}, 768, 512));
    frames(1);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("miravelle-frame-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(m_engine.saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto red = [shot](int x, int y) {
        const auto* pixel = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
    };
    EXPECT_TRUE(red(48, 120));
    EXPECT_FALSE(red(48, 8));
    SDL_FreeSurface(shot);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
}

class RecordingApplication : public eng::Application {
public:
    bool launchFinished() override {
        calls.push_back("launch");
        return true;
    }
    void enteredBackground() override {}
    void willEnterForeground() override {}
    void initContextAttributes() override {
        calls.push_back("attributes");
        setContextAttributes({8, 8, 8, 8, 24, 8});
    }
    std::vector<std::string> calls;
};

TEST(Application, RunHandsOverContextAttributesBeforeTheHostMakesItsViewThenLaunches) {
    EXPECT_EQ(eng::Application::instance(), nullptr);
    {
        RecordingApplication app;
        EXPECT_EQ(eng::Application::instance(), &app);
        EXPECT_TRUE(app.run([&app] { app.calls.push_back("view"); }));
        EXPECT_EQ(app.calls, (std::vector<std::string>{"attributes", "view", "launch"}));
        EXPECT_EQ(eng::Application::contextAttributes().depth, 24);
    }
    EXPECT_EQ(eng::Application::instance(), nullptr);
}

}  // namespace
