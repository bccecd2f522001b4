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
    explicit ActiveTouch(int id, Vec2 location) : touch(id, location) {}
    Touch touch;
    std::vector<Claim> claims;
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

void Dispatcher::reset() {
    m_active.clear();
}

void Dispatcher::deliver(Node* root, const std::function<bool()>& rootGone) {
    if (m_queue.empty()) return;
    // Events queued by the handlers themselves wait for the next frame.
    std::vector<InputEvent>& events = m_delivering;
    events.clear();
    events.swap(m_queue);
    m_rootGone = rootGone ? &rootGone : nullptr;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (m_rootGone && (*m_rootGone)()) {
            // The rest belongs to the scene that comes next, ahead of anything queued since.
            m_queue.insert(m_queue.begin(), events.begin() + std::ptrdiff_t(i), events.end());
            break;
        }
        deliverOne(root, events[i]);
    }
    events.clear();
    m_rootGone = nullptr;
}

void Dispatcher::deliverOne(Node* root, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    auto found = std::find_if(m_active.begin(), m_active.end(),
                              [&event](const auto& t) { return t->touch.id() == event.touchId; });
    std::shared_ptr<ActiveTouch> active = found != m_active.end() ? *found : nullptr;
    auto forget = [this, &active] { std::erase(m_active, active); };

    switch (event.kind) {
        case Kind::TouchBegan: {
            if (active) forget();
            // A touch that begins while dispatch is off is never tracked, so none of its later
            // events reaches anyone, even once dispatch is back.
            if (!m_enabled || !root) return;
            active = std::make_shared<ActiveTouch>(event.touchId, event.location);
            m_active.push_back(active);
            std::vector<Node*> nodes;
            collectInDrawingOrder(root, nodes);
            std::vector<Claim> candidates;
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
            const std::vector<Claim> claims = active->claims;
            for (const Claim& claim : claims) {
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
            forget();
            if (!m_enabled) return;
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
            std::vector<Node*> nodes;
            collectInDrawingOrder(root, nodes);
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
                if (interrupted()) break;
                auto* layer = dynamic_cast<Layer*>(*it);
                if (layer && layer->isRunning() && layer->isKeyHandlingEnabled()) {
                    layer->onKeyReleased(event.key);
                }
            }
            return;
        }
    }
}

}  // namespace eng
