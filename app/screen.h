#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen_registry.h"
#include "engine/actions/action.h"
#include "engine/core/engine.h"
#include "engine/core/name_buffer.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"

namespace eng {
class ParticleEffect;
}

/// Pictures and particle files (".plist") by asset name.
using FileList = std::vector<std::string>;

/// The base of every screen and overlay: the start-up order, the scale pair, the squeeze,
/// touch conversion, the back key, the input lock, sounds and one-shot timers. A screen
/// states only what it adds.
class Screen : public eng::Layer {
public:
    explicit Screen(ScreenId id);
    ~Screen() override;

    /// The start-up steps in their fixed order; build() supplies the screen's own nodes.
    bool init() final;
    const ScreenOptions& options() const { return *m_options; }

    /// Ends an input lock (one-shot timer callback; the delay is ignored).
    void set_touch_enable(float delaySeconds);

    void onKeyReleased(eng::KeyCode key) override;

protected:
    /// Builds the screen's nodes (start-up step 5).
    virtual void build() = 0;
    /// The background that the tall-screen squeeze stretches (null: none).
    virtual eng::Node* squeezedBackground() { return nullptr; }
    /// Runs after the listener and key steps (nodes and timers that come last).
    virtual void finishStartUp() {}

    // Touch handlers. The base logs the "x= %f  y = %f" line after touchEnded.
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    /// The back key, after the log line; by default what the screen table says.
    virtual void backKeyPressed();

    /// The touch in design units.
    eng::Vec2 designPoint(const eng::Touch& touch) const;
    /// The touch in design units with this screen's height shift applied.
    eng::Vec2 hitPoint(const eng::Touch& touch) const;

    // --- layout helpers -------------------------------------------------------------------
    /// A position written in design units, scaled by the scale pair.
    eng::Vec2 at(float x, float y) const { return {m_scaleX * x, m_scaleY * y}; }
    float averageScale() const { return (m_scaleX + m_scaleY) / 2.0f; }
    /// Sets the node's scale to the scale pair.
    void fit(eng::Node* node, float factor = 1.0f) const;
    /// An image node at a design position, fitted, added with `zOrder`.
    eng::ImageNode* addImage(const std::string& file, eng::Vec2 designPosition, int zOrder = 0);
    /// An image button (same picture pressed) scaled to factor × average scale, with a tag,
    /// alone in its own button menu at a design position, added with `zOrder`.
    eng::ImageButton* addButton(const std::string& file, eng::ButtonCallback callback,
                                eng::Vec2 designPosition, int tag, float scaleFactor = 1.0f,
                                int zOrder = 100);
    /// The video-ad button's picture.
    static constexpr const char* kVideoAdPicture = "video_ads_button.png";
    /// The pulsing video-ad button every activity shows: "video_ads_button.png", tag 1, alone
    /// in its button menu at a design position, added with z-order 100.
    eng::ImageButton* addVideoAdButton(eng::ButtonCallback callback, eng::Vec2 designPosition);
    /// Pulses the node for ever between two absolute scales.
    static void pulse(eng::Node* node, float first, float second, float secondsEach);

    // --- behaviour helpers ----------------------------------------------------------------
    void playSound(std::string_view file);
    /// The reaction to an item choice (makeup and dress-up): input off for `lockSeconds`, then
    /// one of three log lines, sounds and particle effects drawn from the random source; the
    /// effect is fitted and added at `position` with `zOrder`. Null when it cannot be made.
    eng::ParticleEffect* playReaction(float lockSeconds, eng::Vec2 position, int zOrder);
    /// `pattern` with its "%d" replaced by `item` ("Hair %d_Penal.png", 3 → "Hair 3_Penal.png"),
    /// built without allocating; an empty name (and a log line) when it would not fit.
    static eng::NameBuffer itemFile(std::string_view pattern, int item);
    /// After `seconds`, calls `fn` once (a one-shot timer on this layer keyed by `member`).
    /// Small callables (a pointer or two) are kept in the timer itself, allocating nothing.
    template <class F>
    void after(float seconds, std::string_view member, F fn) {
        scheduleOnce(member, seconds, [fn = std::move(fn)](float) { fn(); });
    }
    /// Switches input off; `set_touch_enable` switches it on after `seconds`. A lock whose
    /// timer is already pending keeps its due time.
    void lockInput(float seconds);
    /// The video-ad press: click, ask the host for a video, input off for 0.8 s.
    void videoAdPressed();
    /// Replaces the running scene with a new scene of `id` (an overlay's id changes nothing).
    /// While the assets are still arriving (a page), the new screen waits until the files it
    /// shows are here, and the screen that asked takes no input meanwhile.
    void goTo(ScreenId id);
    /// A picture or particle file (".plist") made ready now: decoded (waiting for it alone if
    /// it is being decoded ahead) and uploaded.
    static void preload(const std::string& file);
    /// Room for the item reactions' effects (playReaction), so a choice allocates nothing.
    static void preloadReactions();
    /// The particle files of the item reactions.
    static void addReactionFiles(FileList& files);
    /// Makes what the screen `id` shows ready first of all: the chooser's hand-over to the
    /// activity chosen.
    static void prepare(ScreenId id);

    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    eng::Size m_windowSize;
    /// The settings panel the table gave this screen, if any.
    Screen* m_panel = nullptr;

private:
    void registerTouchListener();
    const ScreenOptions* m_options;
};

/// The static factory and scene wrapper of a screen class T.
template <class T>
class ScreenFactory {
public:
    /// Builds and starts the screen; null when allocation or start-up fails.
    static std::unique_ptr<T> create() {
        std::unique_ptr<T> screen(new (std::nothrow) T());
        if (!screen || !screen->init()) {
            eng::logWarning("a screen could not be built; its scene stays empty");
            return nullptr;
        }
        return screen;
    }
    /// An empty scene holding a new screen as its only child.
    static std::unique_ptr<eng::Scene> createScene() {
        auto scene = eng::Scene::create();
        if (auto screen = create()) scene->addChild(std::move(screen), 0);
        return scene;
    }
};
