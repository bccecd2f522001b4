#include "engine/core/engine.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_effect.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/png_saver.h"
#include "engine/render/render_view.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"
#include "engine/storage/key_value_store.h"

namespace eng {

namespace {

Engine* g_engine = nullptr;
Application* g_application = nullptr;
Application::ContextAttributes g_contextAttributes;

// glibc's allocator serves a block from its heap once a block of that size has been freed,
// and keeps the heap when it is freed again: decoded pictures, megabytes each and freed as
// they go up to the device or leave the cache, would then stay resident after they are gone.
// A fixed threshold keeps every block of a megabyte or more in a mapping of its own, given
// back as it is freed. Only large blocks, which no steady frame allocates, are concerned.
void giveLargeBlocksBack() {
#if defined(__GLIBC__)
    static const bool once = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
    (void)once;
#endif
}

/// What the game asks for ahead is a picture or a particle file.
bool isPictureFile(std::string_view file) {
    return !file.ends_with(".plist");
}

void collectNodes(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (const auto& child : node->children()) collectNodes(child.get(), out);
}

void upload(Texture* texture, RenderView* view) {
    if (texture && view) view->upload(*texture);
}

void preloadTree(Engine& engine, Node* node, std::vector<std::string>& frames) {
    if (auto* image = dynamic_cast<ImageNode*>(node)) {
        upload(image->texture().get(), engine.renderView());
    } else if (auto* effect = dynamic_cast<ParticleEffect*>(node)) {
        upload(effect->config().texture.get(), engine.renderView());
    }
    for (const auto& action : node->runningActions()) action->listPictures(frames);
    for (const auto& child : node->children()) preloadTree(engine, child.get(), frames);
}

}  // namespace

Engine::Engine() {
    assert(!g_engine && "only one Engine may exist at a time");
    if (g_engine) logWarning("a second Engine replaces the first as the current one");
    g_engine = this;
    giveLargeBlocksBack();
    // Before the texture cache starts its decoding threads.
    keepDecodedPixelFormat();
    m_textures = std::make_unique<TextureCache>();
    m_textures->setBudget(m_textureBudget);
    m_audio = std::make_unique<AudioEngine>();
    m_store = std::make_unique<KeyValueStore>();
    m_saves = std::make_unique<PngSaver>();
}

Engine::~Engine() {
    // A picture being saved as the game ends is saved whole first: the player took it.
    m_saves->finish();
    {
        TreeWalk walk(this);
        if (m_running) m_running->onExit();
    }
    m_pending.reset();
    m_running.reset();
    m_retiredScenes.clear();
    m_deferred.clear();
    m_deferredActions.clear();
    m_deferredListeners.clear();
    // Pictures let go of their GPU copies while the renderer that made them still exists.
    m_textures->clear();
    if (m_view) Texture::releaseGpuCopies(m_view->sdlRenderer());
    m_view.reset();
    if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::get() {
    assert(g_engine && "Engine::get() called before an Engine was made");
    return *g_engine;
}

Engine* Engine::instance() {
    return g_engine;
}

// --- view -------------------------------------------------------------------------------

void Engine::setRenderView(std::unique_ptr<RenderView> view) {
    if (m_view) Texture::releaseGpuCopies(m_view->sdlRenderer());
    m_view = std::move(view);
    if (m_view) m_view->setDesignSize(m_designSize);
}

void Engine::setDesignSize(Size size, FitPolicy) {
    if (size.width <= 0.0f || size.height <= 0.0f) {
        logWarning("design size %g x %g is not a size; keeping %g x %g", double(size.width),
                   double(size.height), double(m_designSize.width), double(m_designSize.height));
        return;
    }
    m_designSize = size;
    if (m_view) m_view->setDesignSize(size);
}

Renderer* Engine::renderer() const {
    return m_view ? &m_view->renderer() : nullptr;
}

// --- scenes -----------------------------------------------------------------------------

void Engine::runScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        logWarning("runScene: no scene given; the current one stays");
        return;
    }
    TreeWalk walk(this);
    dropPendingScene();
    if (m_running) {
        leaveRunningScene();
        // The caller may be a node of the old scene.
        m_retiredScenes.push_back(std::move(m_running));
    }
    m_running = std::move(scene);
    m_dispatcher.reset();
    m_running->onEnter();
}

void Engine::dropPendingScene() {
    if (m_pending) m_retiredScenes.push_back(std::move(m_pending));
}

void Engine::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        logWarning("replaceScene: no scene given; the current one stays");
        return;
    }
    // A scene that never ran may still be on the caller's stack (its start-up asked for this).
    dropPendingScene();
    m_pending = std::move(scene);
}

void Engine::switchToPendingScene() {
    if (!m_pending) return;
    TreeWalk walk(this);
    if (m_running) leaveRunningScene();
    m_retiredScenes.push_back(std::move(m_running));
    m_running = std::move(m_pending);
    m_dispatcher.reset();
    m_running->onEnter();
}

void Engine::leaveRunningScene() {
    m_running->onExit();
    // A looping effect plays until it is stopped; one the screen did not stop would play on
    // in the next screen for ever.
    m_audio->stopLoopingEffects();
}

// --- loop -------------------------------------------------------------------------------

void Engine::step(double dt) {
    if (!m_loopRunning) return;
    if (dt < 0.0) dt = 0.0;
    ++m_frames;
    m_time += dt;
    const bool switched = m_pending != nullptr;
    switchToPendingScene();
    // Scenes left since the last frame go now, when no code of theirs can be running.
    releaseDeferred(true);
    if (switched) m_textures->releaseUnwanted(m_textureBudget);
    if (!m_aheadAwaited.empty() || m_assetWait || m_audio->awaitsMusic()) takeArrivedAssets();
    // What waits on a save learns it is done in this frame's handlers and timers.
    m_saves->settle();
    {
        TreeWalk walk(this);
        // A handler that replaces the scene ends the old scene's part in this frame.
        Scene* root = m_running.get();
        if (m_inputCover && !m_inputCover()) m_inputCover = nullptr;
        if (m_inputCover || m_assetWait) {
            m_dispatcher.cancelInput(root);
        } else {
            m_dispatcher.deliver(root,
                                 [this, root] { return leaving() || m_running.get() != root; });
        }
    }
    stepActionsAndTimers(dt);
    if (m_drawEveryFrame) drawFrame();
    workAhead();
    m_saves->pump();
}

void Engine::stepActionsAndTimers(double dt) {
    // A scene that is being replaced does nothing more: its actions and timers go with it at
    // the start of the next frame, and none of them may act on a screen the player has left.
    if (!m_running || leaving()) return;
    const float seconds = float(dt);
    std::uint64_t walked = 0;
    {
        TreeWalk walk(this);
        // The walks reuse what earlier frames grew, so a steady frame allocates nothing.
        std::vector<Node*>& nodes = m_walkNodes;
        nodes.clear();
        collectNodes(m_running.get(), nodes);
        walked = Node::treeEdits();
        for (Node* node : nodes) {
            if (leaving()) break;
            if (node->isRunning()) node->stepActions(seconds);
        }
        for (Node* node : nodes) {
            if (leaving()) break;
            if (node->isRunning() && node->wantsUpdate()) node->update(seconds);
        }
    }
    if (leaving()) return;
    {
        TreeWalk walk(this);
        // Anything the actions added has its timers stepped too; an unchanged tree is the
        // same list.
        std::vector<Node*>& nodes = m_walkNodes;
        if (Node::treeEdits() != walked) {
            nodes.clear();
            collectNodes(m_running.get(), nodes);
        }
        std::vector<Node::DueTimer>& due = m_dueTimers;
        due.clear();
        for (Node* node : nodes) {
            if (node->isRunning() && node->hasTimers()) node->stepTimers(seconds, due);
        }
        // Sequences are unique, so the order is total (and sorting needs no buffer).
        std::sort(due.begin(), due.end(), [](const Node::DueTimer& a, const Node::DueTimer& b) {
            if (a.overdueSeconds != b.overdueSeconds) return a.overdueSeconds > b.overdueSeconds;
            return a.sequence < b.sequence;
        });
        // Removed nodes stay alive until the walk ends, so `owner` is safe to ask; one that
        // left the running scene, or whose timer an earlier callback cancelled, is skipped.
        for (const Node::DueTimer& timer : due) {
            if (leaving()) break;
            if (timer.owner->isRunning()) timer.owner->fireTimer(timer.sequence);
        }
        due.clear();
    }
}

void Engine::drawFrame() {
    if (!m_view) return;
    TreeWalk walk(this);
    m_view->beginFrame();
    if (m_running) m_running->visit(m_view->renderer(), Affine::identity());
    m_view->endFrame();
}

bool Engine::saveScreenshot(const std::string& path) {
    if (!m_view) {
        logWarning("no render view; screenshot '%s' not saved", path.c_str());
        return false;
    }
    // The frame is drawn again for the shot: what was shown cannot be read back from a
    // window, and nothing has changed since.
    TreeWalk walk(this);
    m_view->beginReadableFrame();
    if (m_running) m_running->visit(m_view->renderer(), Affine::identity());
    return m_view->saveReadableFrame(path);
}

// --- background -------------------------------------------------------------------------

void Engine::enterBackground() {
    if (m_inBackground) return;
    m_inBackground = true;
    m_audio->pauseAll();
    if (auto* app = Application::instance()) {
        app->enteredBackground();
    } else {
        stopLoop();
    }
}

void Engine::enterForeground() {
    if (!m_inBackground) return;
    m_inBackground = false;
    if (auto* app = Application::instance()) {
        app->willEnterForeground();
    } else {
        startLoop();
    }
    m_audio->resumeAll();
}

// --- services ---------------------------------------------------------------------------

void Engine::setTextureBudget(std::size_t bytes) {
    m_textureBudget = bytes;
    m_textures->setBudget(bytes);
}

void Engine::preloadPicture(const std::string& assetName) {
    upload(m_textures->get(assetName).get(), m_view.get());
}

void Engine::preloadEffect(const std::string& particleFile) {
    if (const auto config = loadEmitterConfig(particleFile)) {
        upload(config->texture.get(), m_view.get());
    }
}

void Engine::prefetch(std::string_view file, bool urgent) {
    // A file still on its way is asked for again once it is here, not taken as missing now.
    if (!assetHere(file)) {
        m_aheadAwaited.emplace_back(std::string(file), urgent);
        return;
    }
    if (isPictureFile(file)) {
        m_textures->prefetch(file, urgent);
        return;
    }
    if (std::find(m_effectsAhead.begin(), m_effectsAhead.end(), file) != m_effectsAhead.end()) {
        return;
    }
    if (urgent) {
        m_effectsAhead.emplace_front(file);
    } else {
        m_effectsAhead.emplace_back(file);
    }
}

bool Engine::assetsReady(const std::vector<std::string>& names) {
    bool ready = true;
    for (const std::string& name : names) {
        if (!assetHere(name)) {
            ready = false;
        } else if (m_textures->decodesElsewhere() && isPictureFile(name) &&
                   !m_textures->readyToShow(name)) {
            ready = false;
        }
    }
    return ready;
}

void Engine::whenAssetsHere(std::vector<std::string> names, std::function<void()> then) {
    if (assetsReady(names)) {
        m_assetWait.reset();
        then();
        return;
    }
    m_assetWait = AssetWait{std::move(names), {}, std::move(then), m_running.get()};
    for (const std::string& name : m_assetWait->names) {
        if (!assetHere(name)) m_assetWait->missing.push_back(name);
    }
    ++m_assetWaits;
}

const std::vector<std::string>& Engine::awaitedAssets() const {
    static const std::vector<std::string> none;
    return m_assetWait ? m_assetWait->missing : none;
}

void Engine::takeArrivedAssets() {
    if (!m_aheadAwaited.empty()) {
        const auto awaited = std::exchange(m_aheadAwaited, {});
        for (const auto& [file, urgent] : awaited) prefetch(file, urgent);
    }
    if (m_audio->awaitsMusic()) m_audio->playArrivedMusic();
    if (!m_assetWait) return;
    // A wait belongs to the scene that asked; another scene has no use for it.
    if (m_assetWait->scene != m_running.get()) {
        m_assetWait.reset();
        return;
    }
    std::erase_if(m_assetWait->missing, [](const std::string& n) { return assetHere(n); });
    if (!assetsReady(m_assetWait->names)) return;
    const std::function<void()> then = std::move(m_assetWait->then);
    m_assetWait.reset();
    then();
}

void Engine::workAhead(std::size_t uploadBytes) {
    RenderView* view = m_view.get();
    m_textures->settleDecoded(
        [view](Texture& texture, std::size_t& bytes) {
            return !view || view->uploadPart(texture, bytes);
        },
        uploadBytes);
    if (!m_effectsAhead.empty()) {
        const TextureCache::WorkAhead ahead(*m_textures);
        preloadEffect(m_effectsAhead.front());
        m_effectsAhead.pop_front();
    }
}

void Engine::finishWorkAhead() {
    RenderView* view = m_view.get();
    m_textures->settleAllDecoded([view](Texture& texture, std::size_t& bytes) {
        return !view || view->uploadPart(texture, bytes);
    });
    const TextureCache::WorkAhead ahead(*m_textures);
    while (!m_effectsAhead.empty()) {
        preloadEffect(m_effectsAhead.front());
        m_effectsAhead.pop_front();
    }
}

void Engine::preloadPictures(Node* root) {
    if (!root) return;
    std::vector<std::string> frames;
    preloadTree(*this, root, frames);
    for (const std::string& frame : frames) preloadPicture(frame);
}

// --- input ------------------------------------------------------------------------------

void Engine::queueTouchBegan(int id, Vec2 designPoint) {
    m_dispatcher.queue({InputEvent::Kind::TouchBegan, id, designPoint, KeyCode::Back});
}

void Engine::queueTouchMoved(int id, Vec2 designPoint) {
    m_dispatcher.queue({InputEvent::Kind::TouchMoved, id, designPoint, KeyCode::Back});
}

void Engine::queueTouchEnded(int id, Vec2 designPoint) {
    m_dispatcher.queue({InputEvent::Kind::TouchEnded, id, designPoint, KeyCode::Back});
}

void Engine::queueBackKey() {
    m_dispatcher.queue({InputEvent::Kind::KeyReleased, 0, {}, KeyCode::Back});
}

// --- deferred destruction ---------------------------------------------------------------

void Engine::deferDestruction(std::unique_ptr<Node> node) {
    if (node) m_deferred.push_back(std::move(node));
}

void Engine::deferRelease(std::unique_ptr<Action> action) {
    if (action) m_deferredActions.push_back(std::move(action));
}

void Engine::deferRelease(std::unique_ptr<TouchListener> listener) {
    if (listener) m_deferredListeners.push_back(std::move(listener));
}

Engine::TreeWalk::TreeWalk(Engine* engine) : m_engine(engine) {
    if (m_engine) ++m_engine->m_walking;
}

Engine::TreeWalk::~TreeWalk() {
    if (!m_engine) return;
    --m_engine->m_walking;
    m_engine->releaseDeferred();
}

void Engine::releaseDeferred(bool withScenes) {
    // A destructor below that walks the tree ends its walk here: what it removed is picked
    // up by the loop, which runs until nothing is left.
    if (m_walking > 0 || m_releasing) return;
    m_releasing = true;
    // Destructors run outside any walk; loop in case one of them retires more. Scenes go
    // first, then actions and listeners, then nodes.
    while (!m_deferred.empty() || !m_deferredActions.empty() || !m_deferredListeners.empty() ||
           (withScenes && !m_retiredScenes.empty())) {
        m_releasingNodes.swap(m_deferred);
        m_releasingActions.swap(m_deferredActions);
        m_releasingListeners.swap(m_deferredListeners);
        if (withScenes) {
            m_releasingScenes.swap(m_retiredScenes);
            m_releasingScenes.clear();
        }
        m_releasingListeners.clear();
        m_releasingActions.clear();
        m_releasingNodes.clear();
    }
    m_releasing = false;
}

// --- start frames -----------------------------------------------------------------------

namespace {
constexpr std::uint64_t kOffstageFrame = std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t startingFrame(bool nodeRunning) {
    Engine* engine = Engine::instance();
    return nodeRunning && engine ? engine->frameCount() : kOffstageFrame;
}

bool firstStepAddsNoTime(std::uint64_t startingFrame) {
    Engine* engine = Engine::instance();
    return startingFrame == kOffstageFrame || !engine || startingFrame == engine->frameCount();
}

// --- application ------------------------------------------------------------------------

Application::Application() {
    if (g_application) logWarning("a second Application replaces the first");
    g_application = this;
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() {
    return g_application;
}

void Application::initContextAttributes() {}

const Application::ContextAttributes& Application::contextAttributes() {
    return g_contextAttributes;
}

void Application::setContextAttributes(const ContextAttributes& attributes) {
    g_contextAttributes = attributes;
}

bool Application::run(const std::function<void()>& makeView) {
    initContextAttributes();
    if (makeView) makeView();
    return launchFinished();
}

}  // namespace eng
