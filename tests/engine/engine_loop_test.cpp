/*
 * Checks what the engine does from frame to frame: changing scenes, stopping and restarting the
 * loop, going to the background, calling update and drawing. The scene and timer tests append to a
 * log whose content shows what ran and in which order. The sound tests compare the calls kept by a
 * recording backend that replaces the engine's own. The last test needs no engine and follows an
 * application through its start-up.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/render_view.h"
#include "engine_fixture.h"

namespace {

using eng::Vec2;

/// Tells when it is destroyed.
class Watched : public eng::Layer {
public:
    // The flag lives outside the layer, which cannot be asked anything once it has been deleted.
    explicit Watched(bool& destroyed) : m_destroyed(destroyed) {}
    ~Watched() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

class EngineLoopTest : public EngineTest {
protected:
    // Lines the tests write themselves, apart from m_log, which holds the engine's own log.
    std::vector<std::string> log;
    bool oldScreenDestroyed = false;
    // The scene owns the layer; once oldScreenDestroyed is set, this pointer must not be used.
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
    // Kept for its address alone: after the switch it is compared but not dereferenced.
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

    // Thirty frames make 0.5 s, so the replacing timer has fired and its handler has run to the
    // end, while the new scene is still pending. The "same frame" timer was due as well, and the
    // single log entry shows that it was dropped.
    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"handler goes on in the old scene"}));
    EXPECT_EQ(m_engine.runningScene(), oldScene);
    ASSERT_NE(m_engine.pendingScene(), nullptr);
    EXPECT_FALSE(oldScreenDestroyed);

    // Frame 31 is when the "next frame" timer and the action's call-back fall due. The switch
    // comes first in the frame and takes the old screen away before either can run.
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
        // The cases share one engine, so each starts in the scene that won the case before. That
        // scene's timer has already fired and cannot add to the cleared log.
        log.clear();
        auto first = nextScene();
        auto second = nextScene();
        // Taken before the scene is moved into the engine, when second becomes empty.
        eng::Scene* secondRaw = second.get();
        auto ask = [this](Call call, std::unique_ptr<eng::Scene> scene) {
            if (call == Call::Replace) {
                m_engine.replaceScene(std::move(scene));
            } else {
                m_engine.runScene(std::move(scene));
            }
        };
        // Both requests are made from inside an action, within one frame. The call-back holds
        // references to locals of this loop, which is fine because the frames below run it before
        // the iteration ends.
        m_engine.runningScene()->runAction(eng::callBack([&] {
            ask(c.first, std::move(first));
            ask(c.second, std::move(second));
        }));
        // The first frame makes the requests and the second carries out a pending replacement.
        // With run and then replace, the first scene is entered at once but gives way in that
        // second frame, long before its 0.1 s timer is due.
        frames(2);
        EXPECT_EQ(m_engine.runningScene(), secondRaw);
        EXPECT_EQ(m_engine.pendingScene(), nullptr);
        frames(10);
        EXPECT_EQ(m_engine.runningScene(), secondRaw);
        // Both scenes carry the same timer, so a second entry would mean that the losing scene had
        // kept running.
        EXPECT_EQ(log, (std::vector<std::string>{"new screen timer"})) << "only one scene ran";
    }
}

TEST_F(EngineLoopTest, RunSceneSwitchesAtOnce) {
    // No frame is stepped here: unlike with replaceScene, the switch has to be complete when the
    // call returns.
    m_engine.runScene(nextScene());
    EXPECT_NE(m_engine.runningScene(), m_scene);
    EXPECT_TRUE(m_engine.runningScene()->isRunning());
    EXPECT_FALSE(oldScreen->isRunning());
}

TEST_F(EngineLoopTest, AStoppedLoopFreezesTimeActionsTimersAndInput) {
    oldScreen->runAction(eng::moveTo(0.5f, {100, 0}));
    oldScreen->scheduleOnce("t", 0.25f, [&](float) { log.push_back("timer"); });
    // Ten frames leave both unfinished, since the timer needs 15 and the move 30. Each could
    // therefore still go on wrongly during the stop.
    frames(10);
    const Vec2 before = oldScreen->position();
    const double time = m_engine.time();

    m_engine.stopLoop();
    m_engine.queueBackKey();
    // These steps would make 10 s, far more than the timer and the move have left. The queued back
    // key has to stay in the dispatcher meanwhile.
    frames(600);
    EXPECT_EQ(oldScreen->position(), before);
    EXPECT_EQ(m_engine.time(), time);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_engine.dispatcher().pending(), 1u);

    m_engine.startLoop();
    // The move resumes where it stood and needs only 20 more frames, the timer 5, so 30 are enough
    // for both.
    frames(30);
    EXPECT_EQ(oldScreen->position(), Vec2(100, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
}

// What the sound device was told, for the tests of scenes and of the background.
class EngineSoundTest : public EngineLoopTest {
protected:
    EngineSoundTest() {
        auto recorder = std::make_unique<eng::RecordingAudio>();
        // The pointer has to be taken before the recorder is handed to the engine, which owns it
        // from then on.
        m_sound = recorder.get();
        m_engine.audio().setBackend(std::move(recorder));
    }
    /// The ids of the effects the device was told to stop.
    std::vector<unsigned> stopped() const {
        // The ids keep the order of the calls, so a comparison with this list also checks which
        // loop was stopped first.
        std::vector<unsigned> ids;
        for (const auto& call : m_sound->calls()) {
            if (call.what == "stopEffect") ids.push_back(call.id);
        }
        return ids;
    }
    eng::RecordingAudio* m_sound = nullptr;
};

TEST_F(EngineSoundTest, LeavingASceneStopsTheLoopsItStartedAndLetsOneShotsFinish) {
    enum class Leave { Replace, Run };
    for (const Leave leave : {Leave::Replace, Leave::Run}) {
        SCOPED_TRACE(leave == Leave::Replace ? "replaced" : "run over");
        m_sound->clear();
        auto& audio = m_engine.audio();
        // Started from a touch, a timer or an action of the running scene alike.
        audio.playEffect("steam_playing.mp3", true);
        // A screen can end its loops all together, as here, or by id, as with the towel below.
        // After both, tool and another are the only loops left for the engine to stop.
        audio.stopAllEffects();
        const unsigned tool = audio.playEffect("shower.mp3", true);
        audio.playEffect("cool.mp3");
        const unsigned stoppedByTheScreen = audio.playEffect("towel_playing.mp3", true);
        audio.stopEffect(stoppedByTheScreen);
        const unsigned another = audio.playEffect("Cream_playing.mp3", true);
        // The next screen's start-up plays nothing; its own loop starts once it runs.
        unsigned nextScreens = 0;
        auto next = nextScene();
        next->runAction(
            eng::callBack([&] { nextScreens = m_engine.audio().playEffect("shower.mp3", true); }));
        // Cleared again so that the record starts with the leaving and leaves out the screen's own
        // plays and stops.
        m_sound->clear();
        if (leave == Leave::Replace) {
            m_engine.replaceScene(std::move(next));
            EXPECT_TRUE(stopped().empty()) << "the old scene runs until the next frame";
        } else {
            m_engine.runScene(std::move(next));
        }
        // After replaceScene this frame makes the switch. Either way it runs the next scene's
        // call-back, which starts that scene's loop.
        frames(1);
        // Neither the one-shot nor the loops the screen stopped itself are stopped again.
        EXPECT_EQ(stopped(), (std::vector<unsigned>{tool, another}));
        // Three calls in all: two stops and one play. Anything more would mean a sound was stopped
        // twice or the one-shot was cut off.
        EXPECT_EQ(m_sound->calls().size(), stopped().size() + 1) << "and the next scene's loop";
        // Still 0 if the call-back has not run, in which case the checks on that loop would mean
        // nothing.
        ASSERT_NE(nextScreens, 0u);
        EXPECT_EQ(m_sound->loopingEffectsPlaying(), std::vector<std::string>{"shower.mp3"});

        // The next scene's loop ends with that scene in turn.
        m_engine.runScene(nextScene());
        EXPECT_EQ(stopped().back(), nextScreens);
        EXPECT_TRUE(m_sound->loopingEffectsPlaying().empty());
    }
}

/// Says what the application heard and whether the sound was paused when it heard it.
class ListeningApplication : public eng::Application {
public:
    explicit ListeningApplication(eng::Engine& engine) : m_engine(engine) {}
    bool launchFinished() override { return true; }
    void enteredBackground() override {
        heard.push_back(paused() ? "background, sound paused" : "background, sound playing");
        // With an application present, its handler stops the loop; the test without one expects
        // the engine to do it.
        m_engine.stopLoop();
    }
    void willEnterForeground() override {
        heard.push_back(paused() ? "foreground, sound paused" : "foreground, sound playing");
        m_engine.startLoop();
    }
    std::vector<std::string> heard;

private:
    // Read at the moment of each notification, so every entry in heard fixes the order of sound
    // and handler: pausing comes before the application is told, resuming after.
    bool paused() const { return m_engine.audio().isPausedForBackground(); }
    eng::Engine& m_engine;
};

TEST_F(EngineSoundTest, BackgroundPausesAllSoundBeforeTheApplicationHearsAndForegroundResumesIt) {
    m_engine.audio().playBackgroundMusic("indian.mp3");
    m_engine.audio().playEffect("shower.mp3", true);
    ListeningApplication app(m_engine);
    // Drops the two play calls, so that the list compared at the end starts with the first pause.
    m_sound->clear();

    // A host may repeat itself (a minimised window also reports the app going away).
    m_engine.enterForeground();
    m_engine.enterBackground();
    m_engine.enterBackground();
    EXPECT_FALSE(m_engine.isLoopRunning());
    EXPECT_TRUE(m_sound->musicPaused());
    EXPECT_TRUE(m_sound->effectsPaused());
    m_engine.enterForeground();
    m_engine.enterForeground();
    EXPECT_TRUE(m_engine.isLoopRunning());
    EXPECT_FALSE(m_sound->musicPaused());
    EXPECT_FALSE(m_sound->effectsPaused());

    // The sound goes on once the game runs again.
    EXPECT_EQ(app.heard,
              (std::vector<std::string>{"background, sound paused", "foreground, sound paused"}));
    std::vector<std::string> calls;
    // Five calls to the engine leave only four entries here and two in heard, because the
    // foreground call before any background and the second call of each pair do nothing. Resuming
    // runs in the reverse order of pausing, with the music last.
    for (const auto& call : m_sound->calls()) calls.push_back(call.what);
    // The tool's sound is held and goes on where it was, never stopped.
    EXPECT_EQ(calls, (std::vector<std::string>{"pauseMusic", "pauseEffects", "resumeEffects",
                                               "resumeMusic"}));
}

TEST_F(EngineSoundTest, WithoutAnApplicationTheBackgroundStopsTheLoopItself) {
    // The instance is shared by the whole process, so an application still alive from elsewhere
    // would turn this into the other case.
    ASSERT_EQ(eng::Application::instance(), nullptr);
    m_engine.enterBackground();
    EXPECT_FALSE(m_engine.isLoopRunning());
    EXPECT_TRUE(m_sound->effectsPaused());
    m_engine.enterForeground();
    EXPECT_TRUE(m_engine.isLoopRunning());
    EXPECT_FALSE(m_sound->effectsPaused());
}

TEST_F(EngineLoopTest, NodesGetUpdateEachFrameOnceTheyAskForIt) {
    struct Ticker : eng::Node {
        void update(float dt) override { total += dt; }
        float total = 0;
    };
    auto* ticker = add(std::make_unique<Ticker>());
    // Being in the running scene is not enough: without scheduleUpdate these frames must leave the
    // total at 0.
    frames(3);
    EXPECT_EQ(ticker->total, 0.0f);
    ticker->scheduleUpdate();
    frames(60);
    // Sixty steps of 1/60 s add up to 1 only roughly in float, hence the tolerance.
    EXPECT_NEAR(ticker->total, 1.0f, 1e-4f);
}

TEST_F(EngineLoopTest, EachFrameDrawsTheRunningSceneIntoTheRenderView) {
    m_engine.setRenderView(eng::RenderView::createHeadless("test", 96, 128));
    // The lower half red: design y runs up from the bottom of the picture.
    add(eng::ColourLayer::create({255, 0, 0, 255}, 768, 512));
    frames(1);
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("miravelle-frame-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(m_engine.saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // Fixes the bytes of a pixel as red, green, blue, alpha whatever format the file was loaded
    // in; the lambda below relies on this order and on four bytes a pixel. It steps between rows
    // by pitch, as rows may be padded.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto red = [shot](int x, int y) {
        const auto* pixel = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
    };
    // Picture rows count from the top. At 96 pixels for 768 units one pixel covers 8, so row 120
    // lies about 64 units above the bottom, inside the red layer, and row 8 about 960 up, well
    // above its 512.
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
        // The fifth value is the depth, which the test reads back as 24 through the static
        // contextAttributes(), without going through the object.
        setContextAttributes({8, 8, 8, 8, 24, 8});
    }
    std::vector<std::string> calls;
};

TEST(Application, RunHandsOverContextAttributesBeforeTheHostMakesItsViewThenLaunches) {
    EXPECT_EQ(eng::Application::instance(), nullptr);
    {
        // The block ends the application's life before the last check: constructing it sets the
        // shared instance and destroying it must clear it again.
        RecordingApplication app;
        EXPECT_EQ(eng::Application::instance(), &app);
        // The callable is where a host makes its view. It has to run after the attributes are set,
        // or the view would be made without them, and before the launch, which can then count on a
        // view.
        EXPECT_TRUE(app.run([&app] { app.calls.push_back("view"); }));
        EXPECT_EQ(app.calls, (std::vector<std::string>{"attributes", "view", "launch"}));
        EXPECT_EQ(eng::Application::contextAttributes().depth, 24);
    }
    EXPECT_EQ(eng::Application::instance(), nullptr);
}

}  // namespace
