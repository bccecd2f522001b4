#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elapsed_time.h"
#include "engine/core/small_object_pool.h"
#include "engine/math/geometry.h"

namespace eng {

class Node;

/// Something a node does over time. An action captures its start values when it starts
/// (when it is run, or when a sequence reaches it) and a timed action's last step sets
/// exactly its end value. Actions come from the engine's small-object pool, so the ones a tap
/// starts reuse the memory of those that finished.
class Action : public PoolAllocated {
public:
    virtual ~Action() = default;

    /// Binds the action to its node and captures start values.
    virtual void start(Node* target);
    /// Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    /// A deep copy, not started (for repeat-forever and sequences).
    virtual std::unique_ptr<Action> clone() const = 0;
    /// Adds the asset names of the pictures this action will show (frame animations).
    virtual void listPictures(std::vector<std::string>& names) const { (void)names; }
    Node* target() const { return m_target; }

    /// Marks the action stopped (the node stops it); a stopped action does nothing more,
    /// even when it is stopped from inside its own step.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    /// A number its runner chooses, to stop the actions of one kind on a node and leave the
    /// others (Node::stopActionsByTag); -1 unless set.
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

protected:
    /// The time the first step after start adds, as for a one-shot timer: none when the
    /// action started in this frame or before its node's scene ran, else `dt` (an action
    /// started by a timer or an action callback counts from the next frame on).
    float firstStepTime(float dt);

    Node* m_target = nullptr;
    bool m_cancelled = false;
    bool m_firstStep = true;

private:
    std::uint64_t m_startedFrame = 0;
    int m_tag = -1;
};

/// An action with a duration; update(t) gets progress 0..1 and must set the value at t.
class TimedAction : public Action {
public:
    explicit TimedAction(float durationSeconds) : m_duration(durationSeconds) {}
    void start(Node* target) override;
    /// The first step after start follows firstStepTime().
    void step(float dt) override;
    /// Adds `dt` seconds (no first-step rule) and returns the time left over once the action
    /// is done (0 while it runs); sequences carry the leftover into their next member.
    virtual float advance(float dt);
    bool isDone() const override;
    float duration() const { return m_duration; }
    /// Sets the state at progress t (0 = start, 1 = end, eased actions may overshoot).
    virtual void update(float t) = 0;

protected:
    float m_duration;
    /// Counted as one-shot timers count, so both end in the same frame.
    ElapsedTime m_elapsed;
    bool m_done = false;
};

using ActionPtr = std::unique_ptr<Action>;
using TimedActionPtr = std::unique_ptr<TimedAction>;
/// The members of a sequence, kept in pooled memory as the actions are.
using ActionList = std::vector<TimedActionPtr, PoolAllocator<TimedActionPtr>>;

/// Frames of a frame animation: asset names shown one after another.
struct FrameAnimation {
    std::vector<std::string> frames;
    float secondsPerFrame = 0.1f;
};

// The actions, made by these functions. Positions are in the parent's coordinates.
TimedActionPtr moveTo(float seconds, Vec2 position);
TimedActionPtr moveBy(float seconds, Vec2 offset);
TimedActionPtr scaleTo(float seconds, float scale);
TimedActionPtr scaleTo(float seconds, float scaleX, float scaleY);
TimedActionPtr rotateTo(float seconds, float degrees);
TimedActionPtr rotateBy(float seconds, float degrees);
TimedActionPtr fadeOut(float seconds);
TimedActionPtr delay(float seconds);
/// Makes the node visible (instant).
TimedActionPtr show();
/// Calls `fn` (instant).
TimedActionPtr callBack(std::function<void()> fn);
/// Runs the actions one after another.
TimedActionPtr sequence(ActionList actions);
template <class... A>
TimedActionPtr sequence(A&&... actions) {
    ActionList list;
    list.reserve(sizeof...(A));
    (list.push_back(std::forward<A>(actions)), ...);
    return sequence(std::move(list));
}
/// Repeats `inner` for ever (never done).
ActionPtr repeatForever(TimedActionPtr inner);
/// Eases `inner`: overshoots and settles at the end (back out).
TimedActionPtr easeBackOut(TimedActionPtr inner);
/// Eases `inner`: pulls back, overshoots, settles (back in-out).
TimedActionPtr easeBackInOut(TimedActionPtr inner);
/// Shows the frames on an image node one after another (one pass).
TimedActionPtr animate(const FrameAnimation& animation);

}  // namespace eng
