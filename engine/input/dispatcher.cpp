#include "engine/input/dispatcher.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace eng {

// A listener that took a touch. The watch expires with the listener, so a claim whose
// listener (or node) went mid-touch is skipped instead of dangling.
struct Dispatcher::Claim {
    std::weak_ptr<const bool> watch;
    TouchListener* listener = nullptr;
    Node* owner = nullptr;

    // Alive, and its node still in the running scene.
    bool live() const { return !watch.expired() && owner->isRunning(); }
};

struct Dispatcher::ActiveTouch {
    Touch touch{0, {}};
    std::vector<Claim> claims;
    /// It ended as a cancel (the platform's), not as a lift, while dispatch was off.
    bool cancelled = false;
};

namespace {

// Nodes in drawing order (children with z < 0 before their parent).
void collectInDrawingOrder(Node* node, std::vector<Node*>& out) {
    const auto& children = node->children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) {
        collectInDrawingOrder(children[i].get(), out);
    }
    out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawingOrder(children[i].get(), out);
}

}  // namespace

Dispatcher::Dispatcher() = default;
Dispatcher::~Dispatcher() = default;

void Dispatcher::reset() {
    // A second press within the frame that changed the scene, or a back key pressed while the
    // old scene's last frame showed, would otherwise act on what the new scene has there.
    m_queue.clear();
    while (!m_active.empty()) forget(m_active.back().get());
    // Their takers go with the scene.
    for (auto& touch : m_endedWhileOff) m_spare.push_back(std::move(touch));
    m_endedWhileOff.clear();
}

void Dispatcher::cancelInput(Node* root) {
    m_queue.clear();
    cancelTouches(root);
}

void Dispatcher::cancelTouches(Node* root) {
    // Each cancel takes its touch off the list (or, while dispatch is off, on to the ones
    // cancelled when it is back), so this ends.
    while (!m_active.empty()) {
        const Touch& touch = m_active.back()->touch;
        deliverOne(root,
                   {InputEvent::Kind::TouchCancelled, touch.id(), touch.location(), KeyCode::Back});
    }
}

Dispatcher::ActiveTouch* Dispatcher::beginTouch(int id, Vec2 location) {
    std::unique_ptr<ActiveTouch> record;
    if (m_spare.empty()) {
        record = std::make_unique<ActiveTouch>();
    } else {
        record = std::move(m_spare.back());
        m_spare.pop_back();
    }
    record->touch = Touch(id, location);
    record->claims.clear();
    record->cancelled = false;
    m_active.push_back(std::move(record));
    return m_active.back().get();
}

void Dispatcher::forget(ActiveTouch* touch) {
    auto found = std::find_if(m_active.begin(), m_active.end(),
                              [touch](const auto& t) { return t.get() == touch; });
    if (found == m_active.end()) return;
    m_spare.push_back(std::move(*found));
    m_active.erase(found);
}

void Dispatcher::endTouchesEndedWhileOff() {
    // Handlers may end or reset touches as they run, so each record leaves the list first,
    // and each claim leaves the record as it is told.
    m_deliveringHeldEnds = true;
    while (!m_endedWhileOff.empty() && !interrupted()) {
        std::unique_ptr<ActiveTouch> record = std::move(m_endedWhileOff.front());
        m_endedWhileOff.erase(m_endedWhileOff.begin());
        while (!record->claims.empty() && !interrupted()) {
            const Claim claim = record->claims.front();
            record->claims.erase(record->claims.begin());
            if (!claim.live()) continue;
            const bool ends = !record->cancelled && !claim.listener->pressesOnEnd;
            auto handler = ends ? claim.listener->onEnded : claim.listener->onCancelled;
            if (handler) handler(record->touch);
        }
        if (record->claims.empty()) {
            m_spare.push_back(std::move(record));
        } else {
            // A handler locked input again: the rest of its takers hear of it when it is back.
            m_endedWhileOff.insert(m_endedWhileOff.begin(), std::move(record));
        }
    }
    m_deliveringHeldEnds = false;
}

void Dispatcher::deliver(Node* root, const std::function<bool()>& rootGone) {
    if (m_queue.empty() && m_endedWhileOff.empty()) return;
    m_rootGone = rootGone ? &rootGone : nullptr;
    endTouchesEndedWhileOff();
    if (m_queue.empty()) {
        m_rootGone = nullptr;
        return;
    }
    // Events queued by the handlers themselves wait for the next frame.
    std::vector<InputEvent>& events = m_delivering;
    events.clear();
    events.swap(m_queue);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The rest was aimed at the scene that is going; the scene change drops it.
        if (m_rootGone && (*m_rootGone)()) break;
        deliverOne(root, events[i]);
    }
    events.clear();
    m_rootGone = nullptr;
}

void Dispatcher::deliverOne(Node* root, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    auto found = std::find_if(m_active.begin(), m_active.end(),
                              [&event](const auto& t) { return t->touch.id() == event.touchId; });
    // Records are only reused by a later touch's beginning, so this one stays good for the
    // whole event, even when a handler resets the dispatcher.
    ActiveTouch* active = found != m_active.end() ? found->get() : nullptr;

    switch (event.kind) {
        case Kind::TouchBegan: {
            if (active) forget(active);
            // A touch that begins while dispatch is off is never tracked, so none of its later
            // events reaches anyone, even once dispatch is back.
            if (!m_enabled || !root) return;
            active = beginTouch(event.touchId, event.location);
            std::vector<Node*>& nodes = m_nodes;
            nodes.clear();
            collectInDrawingOrder(root, nodes);
            std::vector<Claim>& candidates = m_candidates;
            candidates.clear();
            for (Node* node : nodes) {
                for (const auto& listener : node->touchListeners()) {
                    candidates.push_back({listener->watch(), listener.get(), node});
                }
            }
            // The node drawn last is asked first.
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
                if (!it->live() || !it->listener->enabled || !it->listener->onBegan) continue;
                // Read before the call: a listener that removes its own node still swallows.
                const bool swallows = it->listener->swallowTouches;
                auto onBegan = it->listener->onBegan;
                const bool claimed = onBegan(active->touch);
                if (claimed) active->claims.push_back(*it);
                if ((claimed && swallows) || interrupted()) break;
            }
            return;
        }
        case Kind::TouchMoved: {
            if (!active || !m_enabled) return;
            active->touch.moveTo(event.location);
            // Only a touch's beginning adds claims, so the list holds still while it is walked.
            for (const Claim& claim : active->claims) {
                if (interrupted()) break;
                if (!claim.live() || !claim.listener->onMoved) continue;
                auto onMoved = claim.listener->onMoved;
                onMoved(active->touch);
            }
            return;
        }
        case Kind::TouchEnded:
        case Kind::TouchCancelled: {
            if (!active) return;
            if (!m_enabled) {
                // Its takers hear of it once dispatch is back.
                active->touch.moveTo(event.location);
                active->cancelled = event.kind == Kind::TouchCancelled;
                const auto found =
                    std::find_if(m_active.begin(), m_active.end(),
                                 [active](const auto& t) { return t.get() == active; });
                m_endedWhileOff.push_back(std::move(*found));
                m_active.erase(found);
                return;
            }
            forget(active);
            active->touch.moveTo(event.location);
            const bool ended = event.kind == Kind::TouchEnded;
            for (const Claim& claim : active->claims) {
                if (interrupted()) break;
                if (!claim.live()) continue;
                auto handler = ended ? claim.listener->onEnded : claim.listener->onCancelled;
                if (handler) handler(active->touch);
            }
            return;
        }
        case Kind::KeyReleased: {
            if (!m_enabled || !root) return;
            std::vector<Node*>& nodes = m_nodes;
            nodes.clear();
            collectInDrawingOrder(root, nodes);
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
                if (interrupted()) break;
                auto* layer = dynamic_cast<Layer*>(*it);
                if (layer && layer->isRunning() && layer->isKeyHandlingEnabled()) {
                    // Read before the call: a layer that removes itself still swallows.
                    const bool swallows = layer->swallowsKeys();
                    layer->onKeyReleased(event.key);
                    if (swallows) break;
                }
            }
            return;
        }
    }
}

}  // namespace eng
