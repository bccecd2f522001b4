#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/geometry.h"

namespace eng {

class Action;
class Renderer;
class Scene;
class TouchListener;

/// The base of everything in the scene graph: a transform, a look and ordered children.
///
/// Transform to the parent: translate(position) · rotate(clockwise) · scale ·
/// translate(-anchor × size). Children are kept in (z-order, insertion order); those with
/// z < 0 draw before their parent. A parent owns its children.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // --- tree ---------------------------------------------------------------------------

    /// Adds a child and hands back a non-owning pointer to it.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int zOrder = 0) {
        T* raw = child.get();
        addChildNode(std::unique_ptr<Node>(std::move(child)), zOrder);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int zOrder, int tag) {
        T* raw = addChild(std::move(child), zOrder);
        if (raw) raw->setTag(tag);
        return raw;
    }
    /// Removes this node from its parent. While the tree is being walked (input dispatch,
    /// action steps, timers, drawing, enter and exit hooks) the node is detached at once but
    /// destroyed after the walk.
    void removeFromParent();
    void removeChild(Node* child);
    void removeAllChildren();
    Node* parent() const { return m_parent; }
    /// Children in drawing order (z-order, then insertion order).
    const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
    /// Counts every change to any node's children (added, removed, reordered): a list of
    /// the tree's nodes made at one count holds while the count stays.
    static std::uint64_t treeEdits();
    /// The scene this node belongs to, or null when it is not in one.
    Scene* scene() const;
    /// True while the node is part of the running scene.
    bool isRunning() const { return m_running; }

    // --- geometry -----------------------------------------------------------------------

    void setPosition(Vec2 p) { m_position = p; }
    void setPosition(float x, float y) { m_position = {x, y}; }
    Vec2 position() const { return m_position; }
    float positionX() const { return m_position.x; }
    float positionY() const { return m_position.y; }
    void setAnchorPoint(Vec2 a) { m_anchor = a; }
    Vec2 anchorPoint() const { return m_anchor; }
    void setContentSize(Size s) { m_contentSize = s; }
    Size contentSize() const { return m_contentSize; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
    }
    void setScaleY(float s) { m_scaleY = s; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    /// The uniform scale (scaleX; callers compare it where both axes are set alike).
    float scale() const { return m_scaleX; }
    void setRotation(float degreesClockwise) { m_rotation = degreesClockwise; }
    float rotation() const { return m_rotation; }

    /// The transform from this node's coordinates into its parent's.
    virtual Affine nodeToParentTransform() const;
    /// The transform from this node's coordinates into the scene's (window) coordinates.
    Affine nodeToWorldTransform() const;
    /// Converts a window point (design units) into this node's coordinates through every
    /// ancestor's transform. A node under a zero scale yields NaN (contains nothing).
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// The content rectangle through nodeToParentTransform, as an axis-aligned box in the
    /// parent's coordinates. A zero scale gives an empty box at the node's position.
    Rect boundingBox() const;

    // --- look ---------------------------------------------------------------------------

    void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    /// Opacity 0..255; it does not cascade to children.
    void setOpacity(std::uint8_t o) { m_opacity = o; }
    std::uint8_t opacity() const { return m_opacity; }
    void setColor(Color3B c) { m_color = c; }
    Color3B color() const { return m_color; }
    void setLocalZOrder(int z);
    int localZOrder() const { return m_zOrder; }
    void setTag(int t) { m_tag = t; }
    int tag() const { return m_tag; }

    // --- actions ------------------------------------------------------------------------

    /// Starts an action on this node (it captures its start values now) and hands back a
    /// non-owning pointer. Actions step only while the node's scene is running.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    /// Stops every running action whose tag is `tag`.
    void stopActionsByTag(int tag);
    std::size_t numberOfRunningActions() const;
    const std::vector<std::unique_ptr<Action>>& runningActions() const { return m_actions; }

    // --- one-shot timers ----------------------------------------------------------------

    /// Calls `callback(elapsedSeconds)` once, `delaySeconds` after now (counting only while
    /// the node's scene runs). Timers are keyed by (this node, key): scheduling a key that is
    /// already pending keeps the pending due time and callback. Keys are the game's member
    /// names, kept once for the process (internName), so scheduling builds no string.
    void scheduleOnce(std::string_view key, float delaySeconds,
                      std::function<void(float)> callback);
    void unscheduleOnce(std::string_view key);
    bool isScheduled(std::string_view key) const;

    // --- input --------------------------------------------------------------------------

    /// Attaches a touch listener with scene-graph priority (the node drawn last is asked
    /// first). The node owns it.
    TouchListener* addTouchListener(std::unique_ptr<TouchListener> listener);
    void removeTouchListeners();
    const std::vector<std::unique_ptr<TouchListener>>& touchListeners() const {
        return m_listeners;
    }

    // --- drawing ------------------------------------------------------------------------

    /// Draws this node and its visible children under `parentWorld`.
    void visit(Renderer& renderer, const Affine& parentWorld);
    /// Draws the node itself (nothing for a plain node).
    virtual void draw(Renderer& renderer, const Affine& world);
    /// False when draw() would draw nothing now, so a visit may pass a childless node by
    /// (a finished particle effect).
    virtual bool drawsAnything() const { return true; }

    // --- per-frame update ----------------------------------------------------------------

    /// Asks the engine to call update(dt) every frame while the node's scene runs.
    void scheduleUpdate() { m_wantsUpdate = true; }
    void unscheduleUpdate() { m_wantsUpdate = false; }
    bool wantsUpdate() const { return m_wantsUpdate; }
    /// Called once per frame, after actions and before timers, when scheduleUpdate was called.
    virtual void update(float dt);

    // --- engine hooks -------------------------------------------------------------------

    /// Called when the node joins / leaves the running scene (recursively). A hook may add or
    /// remove nodes anywhere; removed ones are destroyed once the walk is over.
    virtual void onEnter();
    virtual void onExit();
    /// Steps this node's actions by `dt` seconds (engine use).
    void stepActions(float dt);
    /// Advances this node's timers by `dt` and appends the ones now due (engine use).
    struct DueTimer {
        Node* owner;
        double overdueSeconds;   ///< how long ago it became due within this step
        std::uint64_t sequence;  ///< scheduling order, for ties; names the timer
    };
    void stepTimers(float dt, std::vector<DueTimer>& due);
    bool hasTimers() const { return !m_timers.empty(); }
    /// Runs a due timer's callback and forgets it (engine use).
    void fireTimer(std::string_view key);
    /// Fires the timer only if it is still the one scheduled as `sequence` (a callback earlier
    /// in the frame may have cancelled or rescheduled it); false when it did not fire.
    bool fireTimer(std::uint64_t sequence);

protected:
    void addChildNode(std::unique_ptr<Node> child, int zOrder);
    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;

private:
    struct Timer;
    void sortChild(Node* child);
    std::unique_ptr<Node> detachChild(Node* child);
    static void dispose(std::unique_ptr<Node> node);

    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Action>> m_actions;
    std::vector<std::unique_ptr<Timer>> m_timers;
    std::vector<std::unique_ptr<TouchListener>> m_listeners;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    bool m_visible = true;
    bool m_running = false;
    bool m_wantsUpdate = false;
    std::uint8_t m_opacity = 255;
    Color3B m_color;
    int m_zOrder = 0;
    std::uint64_t m_orderOfArrival = 0;
    int m_tag = -1;
};

}  // namespace eng
