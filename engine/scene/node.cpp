#include "engine/scene/node.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/core/elapsed_time.h"
#include "engine/core/engine.h"
#include "engine/core/interned_name.h"
#include "engine/input/touch.h"
#include "engine/platform/log.h"
#include "engine/scene/layer.h"

namespace eng {

namespace {

// Insertion order across the whole tree; ties in z-order keep it.
std::uint64_t g_arrival = 0;
// Changes to any node's children.
std::uint64_t g_treeEdits = 0;
// Scheduling order of timers, for ties in due time.
std::uint64_t g_timerSequence = 0;

bool walking() {
    Engine* engine = Engine::instance();
    return engine && engine->isWalkingTree();
}

// Something detached while the engine walks the tree must outlive the walk, because the walk
// (or the very callback that detached it) may still hold a pointer to it.
template <class T>
void release(std::unique_ptr<T> object) {
    if (!object) return;
    if (walking()) Engine::instance()->deferRelease(std::move(object));
}

// A list of nodes for a walk over children that may change under it. Each walk takes its own
// stretch of one kept list (a hook may start another walk), so walks allocate nothing once
// the list has grown.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<std::unique_ptr<Node>>& children)
        : m_from(list().size()) {
        for (const auto& child : children) list().push_back(child.get());
        m_to = list().size();
    }
    ~ChildSnapshot() { list().resize(m_from); }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    std::size_t size() const { return m_to - m_from; }
    Node* operator[](std::size_t i) const { return list()[m_from + i]; }

private:
    static std::vector<Node*>& list() {
        static thread_local std::vector<Node*> nodes;
        return nodes;
    }
    std::size_t m_from;
    std::size_t m_to;
};

}  // namespace

// From the pool: a tap that locks input schedules one.
struct Node::Timer : PoolAllocated {
    const std::string* key = nullptr;  ///< interned
    float delaySeconds = 0.0f;
    ElapsedTime elapsed;
    std::function<void(float)> callback;
    std::uint64_t sequence = 0;
    std::uint64_t scheduledFrame = 0;
    bool stepped = false;
};

Node::Node() = default;

Node::~Node() {
    // Children first, while `this` is still a whole Node: their listeners and timers go with
    // them.
    if (!m_children.empty()) ++g_treeEdits;
    m_children.clear();
    for (auto& listener : m_listeners) listener->retire();
}

std::uint64_t Node::treeEdits() {
    return g_treeEdits;
}

// --- tree -------------------------------------------------------------------------------

void Node::addChildNode(std::unique_ptr<Node> child, int zOrder) {
    if (!child) {
        logWarning("addChild: no node given; nothing added");
        return;
    }
    Node* raw = child.get();
    raw->m_parent = this;
    raw->m_zOrder = zOrder;
    raw->m_orderOfArrival = ++g_arrival;
    auto at =
        std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                         [](int z, const std::unique_ptr<Node>& n) { return z < n->m_zOrder; });
    m_children.insert(at, std::move(child));
    ++g_treeEdits;
    if (m_running) {
        // Enter hooks may change the tree; what they remove goes after the walk.
        Engine::TreeWalk walk;
        raw->onEnter();
    }
}

void Node::sortChild(Node* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const std::unique_ptr<Node>& n) { return n.get() == child; });
    if (it == m_children.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    m_children.erase(it);
    auto at = std::upper_bound(m_children.begin(), m_children.end(), owned.get(),
                               [](const Node* a, const std::unique_ptr<Node>& b) {
                                   if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
                                   return a->m_orderOfArrival < b->m_orderOfArrival;
                               });
    m_children.insert(at, std::move(owned));
    ++g_treeEdits;
}

void Node::setLocalZOrder(int z) {
    if (z == m_zOrder) return;
    m_zOrder = z;
    if (m_parent) m_parent->sortChild(this);
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const std::unique_ptr<Node>& n) { return n.get() == child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    m_children.erase(it);
    ++g_treeEdits;
    owned->m_parent = nullptr;
    if (owned->m_running) {
        Engine::TreeWalk walk;
        owned->onExit();
    }
    return owned;
}

void Node::dispose(std::unique_ptr<Node> node) {
    if (!node) return;
    if (walking()) {
        Engine::instance()->deferDestruction(std::move(node));
    }
}

void Node::removeFromParent() {
    if (!m_parent) return;
    dispose(m_parent->detachChild(this));
}

void Node::removeChild(Node* child) {
    if (!child) return;
    dispose(detachChild(child));
}

void Node::removeAllChildren() {
    while (!m_children.empty()) dispose(detachChild(m_children.back().get()));
}

Scene* Node::scene() const {
    const Node* root = this;
    while (root->m_parent) root = root->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- geometry ---------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    const Vec2 pivot{m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
    return Affine::translation(m_position.x, m_position.y) * Affine::rotationClockwise(m_rotation) *
           Affine::scaling(m_scaleX, m_scaleY) * Affine::translation(-pivot.x, -pivot.y);
}

Affine Node::nodeToWorldTransform() const {
    Affine world = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) world = p->nodeToParentTransform() * world;
    return world;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() const {
    if (m_scaleX == 0.0f || m_scaleY == 0.0f) return {m_position.x, m_position.y, 0.0f, 0.0f};
    return nodeToParentTransform().applyToRect(
        {0.0f, 0.0f, m_contentSize.width, m_contentSize.height});
}

// --- actions ----------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) {
        logWarning("runAction: no action given; nothing runs");
        return nullptr;
    }
    Action* raw = action.get();
    raw->start(this);
    m_actions.push_back(std::move(action));
    return raw;
}

void Node::stopAllActions() {
    // Within a walk the stopped actions go once the list is clear, never under it; the list
    // keeps its room for the node's next actions.
    Engine::TreeWalk walk;
    for (auto& action : m_actions) {
        action->cancel();
        release(std::move(action));
    }
    m_actions.clear();
}

void Node::stopAction(Action* action) {
    auto it =
        std::find_if(m_actions.begin(), m_actions.end(),
                     [action](const std::unique_ptr<Action>& a) { return a.get() == action; });
    if (it == m_actions.end()) return;
    std::unique_ptr<Action> owned = std::move(*it);
    m_actions.erase(it);
    owned->cancel();
    release(std::move(owned));
}

void Node::stopActionsByTag(int tag) {
    for (std::size_t i = m_actions.size(); i-- > 0;) {
        if (m_actions[i]->tag() == tag) stopAction(m_actions[i].get());
    }
}

std::size_t Node::numberOfRunningActions() const {
    return m_actions.size();
}

void Node::stepActions(float dt) {
    if (m_actions.empty()) return;
    // Actions started during this step (by a callback) wait for the next frame. The snapshot
    // lives in one kept list, each step using its own stretch of it (a callback may step
    // another node), so stepping allocates nothing once the list has grown.
    static thread_local std::vector<Action*> snapshots;
    const std::size_t from = snapshots.size();
    for (const auto& action : m_actions) snapshots.push_back(action.get());
    const std::size_t to = snapshots.size();
    struct Trim {
        std::vector<Action*>& list;
        std::size_t size;
        ~Trim() { list.resize(size); }
    } trim{snapshots, from};
    for (std::size_t i = from; i < to; ++i) {
        Action* action = snapshots[i];
        if (!m_running) return;
        if (action->isCancelled()) continue;
        action->step(dt);
        if (action->isDone() && !action->isCancelled()) {
            auto it = std::find_if(
                m_actions.begin(), m_actions.end(),
                [action](const std::unique_ptr<Action>& a) { return a.get() == action; });
            if (it != m_actions.end()) m_actions.erase(it);
        }
    }
}

// --- one-shot timers --------------------------------------------------------------------

void Node::scheduleOnce(std::string_view key, float delaySeconds,
                        std::function<void(float)> callback) {
    if (!callback) {
        logWarning("scheduleOnce(%.*s): no callback given; nothing scheduled", int(key.size()),
                   key.data());
        return;
    }
    if (isScheduled(key)) return;
    auto timer = std::make_unique<Timer>();
    timer->key = &internName(key);
    timer->delaySeconds = delaySeconds > 0.0f ? delaySeconds : 0.0f;
    timer->callback = std::move(callback);
    timer->sequence = ++g_timerSequence;
    timer->scheduledFrame = startingFrame(m_running);
    m_timers.push_back(std::move(timer));
}

void Node::unscheduleOnce(std::string_view key) {
    std::erase_if(m_timers, [key](const std::unique_ptr<Timer>& t) { return *t->key == key; });
}

bool Node::isScheduled(std::string_view key) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [key](const std::unique_ptr<Timer>& t) { return *t->key == key; });
}

void Node::stepTimers(float dt, std::vector<DueTimer>& due) {
    for (auto& timer : m_timers) {
        // The frame in which a timer was scheduled adds no time, nor does the first frame of
        // a scene that scheduled it before it ran.
        const bool fresh = !timer->stepped && firstStepAddsNoTime(timer->scheduledFrame);
        timer->stepped = true;
        if (!fresh) timer->elapsed.add(dt);
        if (timer->elapsed.reached(timer->delaySeconds)) {
            due.push_back({this, timer->elapsed.beyond(timer->delaySeconds), timer->sequence});
        }
    }
}

void Node::fireTimer(std::string_view key) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [key](const std::unique_ptr<Timer>& t) { return *t->key == key; });
    if (it != m_timers.end()) fireTimer((*it)->sequence);
}

bool Node::fireTimer(std::uint64_t sequence) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const std::unique_ptr<Timer>& t) {
        return t->sequence == sequence;
    });
    if (it == m_timers.end()) return false;
    // Forget it before the call, so the callback may schedule the same key again.
    std::function<void(float)> callback = std::move((*it)->callback);
    const float elapsed = float((*it)->elapsed.seconds());
    m_timers.erase(it);
    callback(elapsed);
    return true;
}

// --- input ------------------------------------------------------------------------------

TouchListener* Node::addTouchListener(std::unique_ptr<TouchListener> listener) {
    if (!listener) {
        logWarning("addTouchListener: no listener given");
        return nullptr;
    }
    TouchListener* raw = listener.get();
    m_listeners.push_back(std::move(listener));
    return raw;
}

void Node::removeTouchListeners() {
    std::vector<std::unique_ptr<TouchListener>> removed;
    removed.swap(m_listeners);
    for (auto& listener : removed) {
        listener->retire();
        release(std::move(listener));
    }
}

// --- drawing ----------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentWorld) {
    if (!m_visible || (m_children.empty() && !drawsAnything())) return;
    const Affine world = parentWorld * nodeToParentTransform();
    std::size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        m_children[i]->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, world);
}

void Node::draw(Renderer&, const Affine&) {}

void Node::update(float) {}

// --- engine hooks -----------------------------------------------------------------------

// Both walks hold the tree as walked, so a hook that removes a sibling (or itself) only
// detaches it: the snapshot's pointers stay good until the walk ends.
void Node::onEnter() {
    Engine::TreeWalk walk;
    m_running = true;
    const ChildSnapshot snapshot(m_children);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        Node* child = snapshot[i];
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
}

void Node::onExit() {
    Engine::TreeWalk walk;
    m_running = false;
    const ChildSnapshot snapshot(m_children);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        Node* child = snapshot[i];
        if (child->m_parent == this && child->m_running) child->onExit();
    }
}

}  // namespace eng
