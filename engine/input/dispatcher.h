#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/input/touch.h"
#include "engine/scene/layer.h"

namespace eng {

class Node;

/// What the host hands to the engine; delivered at the start of the next frame.
struct InputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyReleased };
    Kind kind = Kind::TouchBegan;
    int touchId = 0;
    Vec2 location;  ///< design units, origin bottom left
    KeyCode key = KeyCode::Back;
};

/// Delivers queued input to the listeners of the running scene, in scene-graph priority
/// (the node drawn last is asked first). One global switch turns all dispatch off: while it
/// is off every event is dropped, and a touch that began then is never delivered later.
class Dispatcher {
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void queue(const InputEvent& event) { m_queue.push_back(event); }
    std::size_t pending() const { return m_queue.size(); }
    /// Delivers every queued event to the tree under `root`.
    void deliver(Node* root);
    /// Forgets every touch in progress and its claims (scene change); queued events stay, so
    /// a touch made just after a scene change still reaches the new scene.
    void reset();

private:
    struct Claim;
    void deliverOne(Node* root, const InputEvent& event);

    std::deque<InputEvent> m_queue;
    bool m_enabled = true;
    struct ActiveTouch;
    std::vector<std::shared_ptr<ActiveTouch>> m_active;
};

}  // namespace eng
