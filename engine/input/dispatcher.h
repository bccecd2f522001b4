#pragma once

#include <functional>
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
/// (the node drawn last is asked first); the back key goes to every layer with key handling
/// on, the one drawn last first, down to one that swallows keys. One global switch turns all
/// dispatch off: while it is off every event is dropped, and a touch that began then is never
/// delivered later. A handler that switches it off stops the event's walk at once: no later
/// listener gets it.
/// A touch that began before and ends while dispatch is off ends for the listeners that took
/// it once dispatch is on again, at the start of the next delivery, where the finger lifted:
/// a tool dragged through a lock is put down when the lock ends. A listener whose touch's end
/// is a press (a button menu) hears a cancel instead, as the lock keeps presses out; either
/// way nothing stays pressed or held for a finger that has gone.
class Dispatcher {
public:
    Dispatcher();
    ~Dispatcher();  // in dispatcher.cpp, where the touch records are complete
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void queue(const InputEvent& event) { m_queue.push_back(event); }
    std::size_t pending() const { return m_queue.size(); }
    /// Delivers every queued event to the tree under `root`. Once `rootGone` says true (a
    /// handler replaced the scene) nothing more reaches that tree: the walk stops, and the
    /// events not yet delivered, made on the screen that is going, reach no one.
    void deliver(Node* root, const std::function<bool()>& rootGone = {});
    /// Touches being tracked now, and those whose end waits for dispatch to come back.
    std::size_t touchesTracked() const { return m_active.size() + m_endedWhileOff.size(); }
    /// True while the ends held through a time with dispatch off are being delivered: their
    /// handlers run late, after the lock their fingers lifted in.
    bool deliveringHeldEnds() const { return m_deliveringHeldEnds; }
    /// Forgets every touch in progress and its claims, and drops what is queued (scene
    /// change): whatever was queued was touched or pressed while the old scene was still on
    /// the screen, and acts on nothing of the new one.
    void reset();
    /// Drops every queued event and cancels every touch in progress (its listeners under
    /// `root` hear the cancel), as when a window of the host's takes the input from the game.
    void cancelInput(Node* root);
    /// Cancels every touch in progress: the listeners under `root` that took it hear the
    /// cancel, and none of its later events reaches anyone. A handler may call it, as a popup
    /// that opens over the screen takes the fingers from whatever they rest on; queued
    /// events stay, so a touch that begins after it is the popup's.
    void cancelTouches(Node* root);

private:
    struct Claim;
    struct ActiveTouch;
    void deliverOne(Node* root, const InputEvent& event);
    /// A touch record for a touch that begins, reusing one whose touch has ended.
    ActiveTouch* beginTouch(int id, Vec2 location);
    /// Ends tracking of `touch`; the record stays whole until a later touch reuses it, so the
    /// event being delivered may go on reading it.
    void forget(ActiveTouch* touch);
    /// Tells the takers of each touch that ended while dispatch was off that it has ended (or
    /// is cancelled), until a handler switches dispatch off again or the scene goes.
    void endTouchesEndedWhileOff();
    /// True when the walk of the current event must stop now.
    bool interrupted() const { return !m_enabled || (m_rootGone && (*m_rootGone)()); }

    std::vector<InputEvent> m_queue;
    /// The events being delivered; kept, as the queue is, so input allocates nothing.
    std::vector<InputEvent> m_delivering;
    bool m_enabled = true;
    bool m_deliveringHeldEnds = false;
    const std::function<bool()>* m_rootGone = nullptr;
    std::vector<std::unique_ptr<ActiveTouch>> m_active;
    /// Records of ended touches, with their claim lists' room, for the next touches.
    std::vector<std::unique_ptr<ActiveTouch>> m_spare;
    /// Touches that ended while dispatch was off, with their claims, until it is on again.
    std::vector<std::unique_ptr<ActiveTouch>> m_endedWhileOff;
    // Kept from event to event: the walk's nodes and the listeners a touch may reach.
    std::vector<Node*> m_nodes;
    std::vector<Claim> m_candidates;
};

}  // namespace eng
