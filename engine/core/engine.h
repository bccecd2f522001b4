#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/dispatcher.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"

namespace eng {

class Action;
class AudioEngine;
class KeyValueStore;
class Node;
class PngSaver;
class RenderView;
class Renderer;
class Scene;
class TextureCache;
class TouchListener;

enum class FitPolicy { ExactFit };

/// The engine loop and the services every screen uses. One instance at a time; screens
/// reach it through Engine::get().
///
/// Each frame: switch to a pending next scene → deliver queued input → step actions → fire
/// due timers (in due order) → draw. Replacing the scene makes the new one running at the
/// start of the next frame, when the old scene goes with its actions and timers, and with the
/// input queued for it: what was touched while the old scene showed reaches no new one.
class Engine {
public:
    /// The game's pictures come to about 117 MiB in all, and no screen shows more than 21 MiB
    /// of them; the most a screen holds ahead for itself and the screens after it is about
    /// 22 MiB (the chooser, once the makeup is chosen).
    static constexpr std::size_t kDefaultTextureBudget = std::size_t(32) << 20;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; asserts that one exists.
    static Engine& get();
    static Engine* instance();

    // --- view ---------------------------------------------------------------------------
    RenderView* renderView() const { return m_view.get(); }
    void setRenderView(std::unique_ptr<RenderView> view);
    void setDesignSize(Size size, FitPolicy policy);
    /// The window size the screens read: the design size under exact fit.
    Size winSize() const { return m_designSize; }
    void setFrameInterval(double seconds) { m_frameInterval = seconds; }
    double frameInterval() const { return m_frameInterval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool displayStats() const { return m_displayStats; }
    Renderer* renderer() const;

    // --- scenes -------------------------------------------------------------------------
    /// Makes `scene` the running scene at once; a replacement still pending is dropped.
    /// Whenever a scene is left, the looping sound effects started while it ran stop.
    void runScene(std::unique_ptr<Scene> scene);
    /// Makes `scene` the running scene at the start of the next frame; the old scene, its
    /// actions and timers go then, and no later event of this frame reaches it. A later
    /// replaceScene or runScene before that frame wins.
    void replaceScene(std::unique_ptr<Scene> scene);
    Scene* runningScene() const { return m_running.get(); }
    Scene* pendingScene() const { return m_pending.get(); }

    // --- loop ---------------------------------------------------------------------------
    /// Background: no frames (no input, actions, timers or drawing) until startLoop.
    void stopLoop() { m_loopRunning = false; }
    void startLoop() { m_loopRunning = true; }
    bool isLoopRunning() const { return m_loopRunning; }

    // --- the application leaves the screen and comes back -------------------------------
    /// What every host calls when the application goes to the background (a minimised
    /// window, a hidden page, a phone's home key): all sound pauses here, as a phone's
    /// platform pauses it, and then the application hears of it (the game stops its frame
    /// loop; with no application the loop stops). A second call before enterForeground does
    /// nothing.
    void enterBackground();
    /// Coming back: the application hears of it (the game starts its loop again) and the
    /// sound that was playing goes on. Does nothing unless the application is in the
    /// background.
    void enterForeground();
    /// Runs one frame of `dt` seconds (does nothing while the loop is stopped).
    void step(double dt);
    /// Seconds of frames run so far.
    double time() const { return m_time; }
    std::uint64_t frameCount() const { return m_frames; }
    /// Draws the running scene into the render view (step does this; exposed for shots).
    void drawFrame();
    /// Whether step draws each frame (on by default). Hosts that only need what the game does,
    /// not what it shows (the tests), switch it off; screenshots still draw on demand.
    void setDrawEveryFrame(bool on) { m_drawEveryFrame = on; }
    /// Saves the running scene as the render view shows it, as a PNG; false when it cannot.
    bool saveScreenshot(const std::string& path);

    // --- input --------------------------------------------------------------------------
    Dispatcher& dispatcher() { return m_dispatcher; }
    void queueTouchBegan(int id, Vec2 designPoint);
    void queueTouchMoved(int id, Vec2 designPoint);
    void queueTouchEnded(int id, Vec2 designPoint);
    void queueBackKey();
    /// A window of the host's over the game (a phone host's dialog) takes the player's touches
    /// and keys: at each frame's input the engine asks `covered`, and while it says so drops
    /// what was queued and cancels the touches in progress; the game runs on underneath. The
    /// first "no" ends the cover (a host sets a new one for its next window).
    void setInputCover(std::function<bool()> covered) { m_inputCover = std::move(covered); }

    /// Runs `then` once every asset named is here (at once when they are; see
    /// setAssetsArriving): a page may still be fetching what a screen shows. Where pictures
    /// are decoded elsewhere (a page's worker), it also waits for the pictures among them to
    /// be decoded (TextureCache::readyToShow), since the game thread cannot wait for one.
    /// Meanwhile the scene that asked runs on, but takes no touch or key; a later wait takes
    /// its place, and a scene change drops it.
    void whenAssetsHere(std::vector<std::string> names, std::function<void()> then);
    /// The assets a wait is for that are not here yet (empty when none), and a number that
    /// changes with each wait.
    const std::vector<std::string>& awaitedAssets() const;
    std::uint64_t assetWaitNumber() const { return m_assetWaits; }

    // --- services -----------------------------------------------------------------------
    TextureCache& textures() { return *m_textures; }
    /// How many bytes of pictures the texture cache may hold beyond what the running scene's
    /// nodes show: those decoded ahead for the screen and the screens after it, and those it
    /// keeps. Decoding ahead stops short of it (what does not fit is decoded when it is
    /// shown), and at a scene change, once the pictures the new screen did not ask for have
    /// gone, the longest unasked-for go while there are more.
    void setTextureBudget(std::size_t bytes);
    std::size_t textureBudget() const { return m_textureBudget; }
    /// Decodes a picture (through the texture cache) and uploads it for the render view, so
    /// that the frame which first shows it does neither.
    void preloadPicture(const std::string& assetName);
    /// The same for every picture the tree under `root` shows or is set to show: image nodes
    /// (buttons and labels among them), particle effects, the frames of its frame animations.
    void preloadPictures(Node* root);
    /// Reads a particle file's settings and uploads its picture, ahead of the effect's start.
    void preloadEffect(const std::string& particleFile);
    /// Makes a picture or particle file (".plist") a coming screen shows ready ahead of it,
    /// while the game plays on: a picture is decoded off the game thread and uploaded within
    /// the frames' slices (kUploadBytesPerFrame), a particle file's settings are read one a
    /// frame. `urgent` puts it before what was asked for earlier.
    void prefetch(std::string_view file, bool urgent = false);
    /// Finishes everything asked for ahead now, waiting for the pictures still being decoded:
    /// for a measurement or a test that wants the frames after it steady.
    void finishWorkAhead();
    /// About how many bytes of pictures decoded ahead a frame uploads: a quarter of a
    /// megabyte costs a fraction of a millisecond, and a screen's pictures go up in a second.
    static constexpr std::size_t kUploadBytesPerFrame = std::size_t(256) << 10;
    /// One frame's slice of the work ahead, as each frame does after its draw: the pictures
    /// decoded ahead taken in and about `uploadBytes` of them uploaded, one particle file read.
    /// For a host that makes its first screen's pictures ready before the game launches.
    void workAhead(std::size_t uploadBytes = kUploadBytesPerFrame);
    AudioEngine& audio() { return *m_audio; }
    KeyValueStore& store() { return *m_store; }
    /// The pictures being encoded and saved off the game thread (Canvas::saveInBackground).
    /// Each frame starts by marking those that have finished done, and ends with a slice of
    /// the work where there is no thread for it. The engine finishes them as it goes.
    PngSaver& saves() { return *m_saves; }

    /// Keeps a node detached during a tree walk alive until the walk ends (engine use).
    void deferDestruction(std::unique_ptr<Node> node);
    /// Keeps a stopped action, or a removed listener, alive until the walk ends.
    void deferRelease(std::unique_ptr<Action> action);
    void deferRelease(std::unique_ptr<TouchListener> listener);
    /// True while the tree is being walked (input, actions, timers, drawing, enter and exit).
    bool isWalkingTree() const { return m_walking > 0; }

    /// Marks a walk over the tree for its lifetime. Whatever is removed meanwhile is destroyed
    /// when the outermost walk ends, never under the walk; without an engine it does nothing.
    class TreeWalk {
    public:
        TreeWalk() : TreeWalk(Engine::instance()) {}
        explicit TreeWalk(Engine* engine);
        ~TreeWalk();
        TreeWalk(const TreeWalk&) = delete;
        TreeWalk& operator=(const TreeWalk&) = delete;

    private:
        Engine* m_engine;
    };

private:
    void switchToPendingScene();
    /// What waited for assets that have come since: files asked for ahead, the music, a wait.
    void takeArrivedAssets();
    /// The running scene's exit, and the end of what it left playing.
    void leaveRunningScene();
    void stepActionsAndTimers(double dt);
    /// Destroys what was removed during walks, once no walk is left; scenes that were left
    /// only with `withScenes` (at the start of a frame, when none of their code runs).
    void releaseDeferred(bool withScenes = false);
    /// Drops a scene that was asked for and never ran (it may be on the caller's stack).
    void dropPendingScene();
    /// A next scene waits: the running one is being left.
    bool leaving() const { return m_pending != nullptr; }

    std::unique_ptr<RenderView> m_view;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<AudioEngine> m_audio;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<PngSaver> m_saves;
    std::unique_ptr<Scene> m_running;
    std::unique_ptr<Scene> m_pending;
    std::vector<std::unique_ptr<Node>> m_deferred;
    std::vector<std::unique_ptr<Action>> m_deferredActions;
    std::vector<std::unique_ptr<TouchListener>> m_deferredListeners;
    std::vector<std::unique_ptr<Scene>> m_retiredScenes;
    /// What releaseDeferred is destroying: swapped with the lists above, so both keep their
    /// room and a walk that stops an action allocates nothing.
    std::vector<std::unique_ptr<Node>> m_releasingNodes;
    std::vector<std::unique_ptr<Action>> m_releasingActions;
    std::vector<std::unique_ptr<TouchListener>> m_releasingListeners;
    std::vector<std::unique_ptr<Scene>> m_releasingScenes;
    bool m_releasing = false;
    // Kept from frame to frame: the nodes a frame walks and the timers it finds due.
    std::vector<Node*> m_walkNodes;
    std::vector<Node::DueTimer> m_dueTimers;
    Dispatcher m_dispatcher;
    Size m_designSize{768, 1024};
    std::size_t m_textureBudget = kDefaultTextureBudget;
    /// Particle files asked for ahead whose settings are not read yet, the next first.
    std::deque<std::string> m_effectsAhead;
    /// Files asked for ahead before they had arrived, and whether urgently; asked for again
    /// once they are here.
    std::vector<std::pair<std::string, bool>> m_aheadAwaited;
    /// Whether every asset named is here, and each picture among them ready to show.
    bool assetsReady(const std::vector<std::string>& names);
    struct AssetWait {
        std::vector<std::string> names;
        /// Those not here yet, as of the last look.
        std::vector<std::string> missing;
        std::function<void()> then;
        const Scene* scene = nullptr;  ///< the scene that waits
    };
    std::optional<AssetWait> m_assetWait;
    std::uint64_t m_assetWaits = 0;
    double m_frameInterval = 1.0 / 60.0;
    double m_time = 0.0;
    std::uint64_t m_frames = 0;
    int m_walking = 0;
    bool m_loopRunning = true;
    bool m_inBackground = false;
    bool m_displayStats = false;
    bool m_drawEveryFrame = true;
    std::function<bool()> m_inputCover;
};

/// The frame in which something a node starts now (an action, a one-shot timer) begins to
/// count: the current frame, or "off stage" while the node's scene does not run yet.
std::uint64_t startingFrame(bool nodeRunning);
/// Whether the first step of something started in `startingFrame` adds no time: it started
/// in this very frame, or before its scene ran. Otherwise time counts from the next frame on.
bool firstStepAddsNoTime(std::uint64_t startingFrame);

/// The game's application object: the engine calls it when launching ends and when the
/// application goes to the background and comes back.
class Application {
public:
    struct ContextAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };

    Application();
    virtual ~Application();
    /// The one application (registered by the constructor), or null.
    static Application* instance();

    /// Called by the host once the engine is set up. Returns true.
    virtual bool launchFinished() = 0;
    virtual void enteredBackground() = 0;
    virtual void willEnterForeground() = 0;
    /// Asks for the render-context attributes before the render view is made.
    virtual void initContextAttributes();
    static const ContextAttributes& contextAttributes();
    static void setContextAttributes(const ContextAttributes& attributes);

    /// What a host calls once the engine and its audio stand: the context attributes, then
    /// `makeView` (the host's render view, which is made with those attributes; it may make
    /// none and leave that to launching), then launchFinished. Returns what launching returned.
    bool run(const std::function<void()>& makeView = {});
};

}  // namespace eng
