/*
 * Changes a node's position, scale, rotation, opacity or picture over time, and chains, loops or
 * eases such changes. Starting an action binds the node and captures its present values; step then
 * hands the frame time to advance, which turns elapsed time into progress for update, and update
 * writes to the node. A sequence and a repeat go through advance, carrying leftover time into the
 * next member or cycle, while an ease calls its inner action's update with bent progress. Start
 * has to come before the first step, as a move or a fade uses the node without a null check.
 */
#include "engine/actions/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/scene/image_node.h"
#include "engine/scene/node.h"

namespace eng {

namespace {

// Move-by steps land on a 1/1024 grid: sums and differences of such values are exact in a
// float over the design range, so moves that cancel out (a slide reversed half-way) end
// exactly where they began.
constexpr float kMoveGrid = 1024.0f;

// Returns `to` itself at t = 1 because the sum can miss it in floats: from 1e8 to 1 the difference
// rounds to -1e8 and the sum gives 0. Progress outside 0..1 goes past the ends, which lets the
// back eases overshoot.
float lerp(float from, float to, float t) {
    return t == 1.0f ? to : from + (to - from) * t;
}

// Rounds to the nearest grid step: 0.3 becomes 307.2 steps, then 307 / 1024, about 0.2998.
Vec2 snapped(Vec2 v) {
    return {std::round(v.x * kMoveGrid) / kMoveGrid, std::round(v.y * kMoveGrid) / kMoveGrid};
}

// The cast is unchecked, so T must be a type the copy really has; with TimedAction this holds as
// long as a timed action's clone makes its own kind.
template <class T>
std::unique_ptr<T> cloneTimed(const TimedActionPtr& action) {
    return std::unique_ptr<T>(static_cast<T*>(action->clone().release()));
}

// Writes an absolute position in each update, so it overrides what other moves did to the node
// since the last one. A clone takes just the end point and captures its own start.
class MoveTo final : public TimedAction {
public:
    MoveTo(float seconds, Vec2 end) : TimedAction(seconds), m_end(end) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_start = target->position();
    }
    void update(float t) override {
        m_target->setPosition(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t));
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<MoveTo>(m_duration, m_end);
    }

private:
    Vec2 m_end;
    Vec2 m_start;
};

// Adds only its own change since its last update, so it stacks with other moves (and with
// setPosition) on the same node.
class MoveBy final : public TimedAction {
public:
    MoveBy(float seconds, Vec2 offset) : TimedAction(seconds), m_offset(offset) {}
    void start(Node* target) override {
        TimedAction::start(target);
        // A restart counts from nothing again, so in a repeat each cycle adds the whole offset
        // once more.
        m_applied = {};
    }
    void update(float t) override {
        // With an offset of 10, t = 0.25 wants 2.5 and adds 2.5, then t = 0.5 wants 5 and adds 2.5
        // more. The end uses the unsnapped offset, so an offset off the grid is still applied in
        // full. When an ease falls back from an overshoot, the difference is negative and takes
        // the excess away.
        const Vec2 wanted = t == 1.0f ? m_offset : snapped(m_offset * t);
        m_target->setPosition(m_target->position() + (wanted - m_applied));
        m_applied = wanted;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<MoveBy>(m_duration, m_offset);
    }

private:
    Vec2 m_offset;
    Vec2 m_applied;
};

// Interpolates the two axes separately, so a node stretched on one axis can still reach an even
// scale.
class ScaleTo final : public TimedAction {
public:
    ScaleTo(float seconds, float sx, float sy) : TimedAction(seconds), m_endX(sx), m_endY(sy) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_startX = target->scaleX();
        m_startY = target->scaleY();
    }
    void update(float t) override {
        m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<ScaleTo>(m_duration, m_endX, m_endY);
    }

private:
    float m_endX, m_endY;
    float m_startX = 1.0f, m_startY = 1.0f;
};

// Turns the short way (towards the target angle plus whole turns, within half a turn of the
// start) and ends on the target angle itself: from 350 to 10 it passes 360 and ends at 10.
class RotateTo final : public TimedAction {
public:
    RotateTo(float seconds, float degrees) : TimedAction(seconds), m_goal(degrees) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_start = target->rotation();
        // From -170 to 170 the difference is -340 degrees, which rounds to -1 turn, so m_end is
        // -190 and the node turns 20 degrees down. Exactly half a turn rounds away from zero: 180
        // to 0 goes up to 360.
        const double turns = std::round((double(m_start) - double(m_goal)) / 360.0);
        m_end = float(double(m_goal) + turns * 360.0);
    }
    void update(float t) override {
        m_target->setRotation(t == 1.0f ? m_goal : lerp(m_start, m_end, t));
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RotateTo>(m_duration, m_goal);
    }

private:
    float m_goal;
    float m_start = 0.0f;
    float m_end = 0.0f;
};

// Unlike a move-by, this writes the captured start plus its share of the turn, so it does not
// stack with another rotation running on the same node.
class RotateBy final : public TimedAction {
public:
    RotateBy(float seconds, float degrees) : TimedAction(seconds), m_by(degrees) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_start = target->rotation();
    }
    void update(float t) override { m_target->setRotation(lerp(m_start, m_start + m_by, t)); }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RotateBy>(m_duration, m_by);
    }

private:
    float m_by;
    float m_start = 0.0f;
};

class FadeOut final : public TimedAction {
public:
    explicit FadeOut(float seconds) : TimedAction(seconds) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_start = target->opacity();
    }
    void update(float t) override {
        // Back eases give progress outside 0..1, and opacity has 8 bits: from 255, t = -0.1 would
        // give about 281, which wraps to 25. Hence the clamp.
        const float value = lerp(float(m_start), 0.0f, std::clamp(t, 0.0f, 1.0f));
        m_target->setOpacity(std::uint8_t(std::lround(value)));
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<FadeOut>(m_duration); }

private:
    std::uint8_t m_start = 255;
};

// The time counting in TimedAction does all the work; nothing on the node changes.
class Delay final : public TimedAction {
public:
    explicit Delay(float seconds) : TimedAction(seconds) {}
    void update(float) override {}
    std::unique_ptr<Action> clone() const override { return std::make_unique<Delay>(m_duration); }
};

class Show final : public TimedAction {
public:
    Show() : TimedAction(0.0f) {}
    void update(float) override { m_target->setVisible(true); }
    std::unique_ptr<Action> clone() const override { return std::make_unique<Show>(); }
};

// Calls its function once per start. The m_called flag is needed because an eased sequence sends
// update(1) to the members it has passed on every later update.
class CallBack final : public TimedAction {
public:
    explicit CallBack(std::function<void()> fn) : TimedAction(0.0f), m_fn(std::move(fn)) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_called = false;
    }
    void update(float t) override {
        if (t < 1.0f || m_called) return;
        // Set before the call, so an update reached from inside the function does not call it
        // again.
        m_called = true;
        // The call may stop this very action. While the engine walks the tree a stopped action
        // outlives the walk, so the call can run in place; otherwise it runs from a copy.
        Engine* engine = Engine::instance();
        if (engine && engine->isWalkingTree()) {
            if (m_fn) m_fn();
        } else if (auto fn = m_fn) {
            fn();
        }
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<CallBack>(m_fn); }

private:
    std::function<void()> m_fn;
    bool m_called = false;
};

// Runs in one of two ways: by time through advance, using m_index, or by progress through update,
// using m_reached. Either way a member starts when its turn comes, so it captures the values left
// by those before it.
class Sequence final : public TimedAction {
public:
    // The base is initialised before m_actions, so the durations are summed while the list is
    // still full.
    explicit Sequence(ActionList actions)
        : TimedAction(totalDuration(actions)), m_actions(std::move(actions)) {}

    void start(Node* target) override {
        TimedAction::start(target);
        m_index = 0;
        m_reached = 0;
        if (!m_actions.empty()) reach(0);
    }

    // With members of 0.3 and 0.5 seconds, a dt of 0.4 finishes the first, and the 0.1 left over
    // goes into the second at once. Instant members therefore pass in the same call, and an empty
    // sequence is done at once and returns the whole dt.
    float advance(float dt) override {
        if (m_done || m_cancelled) return 0.0f;
        while (m_index < m_actions.size()) {
            TimedAction& current = *m_actions[m_index];
            dt = current.advance(dt);
            // A callback in the member may have cancelled this sequence, so that is checked before
            // the next member starts.
            if (m_cancelled || !current.isDone()) return 0.0f;
            ++m_index;
            if (m_index < m_actions.size()) reach(m_index);
        }
        m_done = true;
        return dt;
    }

    // Only an ease around a sequence drives it by progress: walk the members up to the
    // matching moment, finishing the ones passed on the way.
    void update(float t) override {
        // With members of 1 and 3 seconds, t = 0.5 is moment 2: the first gets 1 and the second (2
        // - 1) / 3. Progress below 0 counts as 0, and from 1 up the last member gets exactly 1, so
        // an ease's overshoot does not pass through a sequence.
        const float moment = std::max(0.0f, t) * m_duration;
        float begin = 0.0f;
        for (std::size_t i = 0; i < m_actions.size() && !m_cancelled; ++i) {
            TimedAction& member = *m_actions[i];
            // Starts a member just the first time progress gets to it; starting it again on a
            // later update would capture half-moved values.
            if (i >= m_reached) reach(i);
            const float end = begin + member.duration();
            const bool last = i + 1 == m_actions.size();
            if (moment >= end && !last) {
                member.update(1.0f);
            } else {
                // A member of no length goes straight to its end, which also avoids dividing by
                // zero.
                const float local =
                    member.duration() > 0.0f ? (moment - begin) / member.duration() : 1.0f;
                member.update(t >= 1.0f && last ? 1.0f : local);
                return;
            }
            begin = end;
        }
    }

    void listPictures(std::vector<std::string>& names) const override {
        for (const auto& action : m_actions) action->listPictures(names);
    }

    std::unique_ptr<Action> clone() const override {
        ActionList copies;
        copies.reserve(m_actions.size());
        for (const auto& action : m_actions) copies.push_back(cloneTimed<TimedAction>(action));
        return std::make_unique<Sequence>(std::move(copies));
    }

private:
    static float totalDuration(const ActionList& actions) {
        float total = 0.0f;
        for (const auto& action : actions) total += action->duration();
        return total;
    }
    // Keeps m_reached as a count of started members, one more than the highest index reached.
    void reach(std::size_t i) {
        m_actions[i]->start(m_target);
        m_reached = std::max(m_reached, i + 1);
    }

    ActionList m_actions;
    // The member that advance is running; equal to the list's size once all are done.
    std::size_t m_index = 0;
    std::size_t m_reached = 0;
};

// Derives from Action rather than TimedAction, having no duration, so it cannot be a member of a
// sequence or be eased.
class RepeatForever final : public Action {
public:
    explicit RepeatForever(TimedActionPtr inner) : m_inner(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        m_inner->start(target);
    }
    void step(float dt) override {
        if (m_cancelled) return;
        dt = firstStepTime(dt);
        // A cycle of no length would spin; such a loop restarts at most once a frame.
        const int maxCycles = m_inner->duration() > 0.0f ? 1000 : 1;
        // With an inner action of 0.25 seconds and a dt of 0.6, two cycles finish and the third
        // runs 0.1 seconds in. The inner action is restarted before the return, ready for the next
        // frame. Time still left after maxCycles is dropped.
        for (int cycle = 0; cycle < maxCycles; ++cycle) {
            // Uses advance rather than step, so the first-step rule applies once to the whole loop
            // and not again at each restart.
            dt = m_inner->advance(dt);
            if (m_cancelled || !m_inner->isDone()) return;
            m_inner->start(m_target);
            if (dt <= 0.0f) return;
        }
    }
    bool isDone() const override { return false; }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RepeatForever>(cloneTimed<TimedAction>(m_inner));
    }
    void listPictures(std::vector<std::string>& names) const override {
        m_inner->listPictures(names);
    }

private:
    TimedActionPtr m_inner;
};

// Starts at 0, passes 1 and comes back to it: t = 0.5 gives about 1.088.
float backOut(float t) {
    constexpr float s = 1.70158f;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

// Two joined halves that meet at 0.5: t = 0.25 gives about -0.1 and t = 0.75 about 1.1.
float backInOut(float t) {
    constexpr float s = 1.70158f * 1.525f;
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
    u -= 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

// Counts the time itself and drives the inner action by update alone, so the inner action's own
// elapsed time and done flag stay as start left them.
class Ease final : public TimedAction {
public:
    using Curve = float (*)(float);
    Ease(TimedActionPtr inner, Curve curve)
        : TimedAction(inner->duration()), m_inner(std::move(inner)), m_curve(curve) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_inner->start(target);
    }
    // The end bypasses the curve, because rounding there could miss 1 and the inner actions
    // compare with exactly 1 to land on their end values.
    void update(float t) override { m_inner->update(t >= 1.0f ? 1.0f : m_curve(t)); }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<Ease>(cloneTimed<TimedAction>(m_inner), m_curve);
    }
    void listPictures(std::vector<std::string>& names) const override {
        m_inner->listPictures(names);
    }

private:
    TimedActionPtr m_inner;
    Curve m_curve;
};

class Animate final : public TimedAction {
public:
    // A negative frame time counts as 0, and the animation then goes straight to its last frame.
    explicit Animate(const FrameAnimation& animation)
        : TimedAction(float(animation.frames.size()) * std::max(0.0f, animation.secondsPerFrame)),
          m_animation(animation) {}
    void start(Node* target) override {
        TimedAction::start(target);
        m_image = dynamic_cast<ImageNode*>(target);
        // Matches no index, so the first update sets a texture even for frame 0.
        m_shown = -1;
        if (!m_image) logWarning("animate: the target is not an image node; no frames shown");
    }
    void update(float t) override {
        if (!m_image || m_animation.frames.empty()) return;
        const int count = int(m_animation.frames.size());
        // A hair over the boundary, so float drift does not hold a frame one step too long.
        const float position = std::clamp(t, 0.0f, 1.0f) * float(count) + 1e-4f;
        // With 4 frames, t = 0.5 gives 2.0001 and frame 2; t = 1 gives 4.0001, which is cut to the
        // last index, 3.
        const int index = std::min(count - 1, int(position));
        if (index == m_shown) return;
        m_shown = index;
        m_image->setTexture(m_animation.frames[std::size_t(index)]);
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<Animate>(m_animation);
    }
    void listPictures(std::vector<std::string>& names) const override {
        names.insert(names.end(), m_animation.frames.begin(), m_animation.frames.end());
    }

private:
    FrameAnimation m_animation;
    ImageNode* m_image = nullptr;
    int m_shown = -1;
};

// Null members would crash later; they are reported and replaced by an empty delay.
TimedActionPtr orNothing(TimedActionPtr action, const char* where) {
    if (action) return action;
    logWarning("%s: no action given; using an empty delay", where);
    return std::make_unique<Delay>(0.0f);
}

}  // namespace

// --- base -------------------------------------------------------------------------------

void Action::start(Node* target) {
    // m_cancelled is not cleared here, so a cancelled action stays stopped even when started
    // again.
    m_target = target;
    m_firstStep = true;
    m_startedFrame = startingFrame(target && target->isRunning());
}

// Clears the flag as it reads it, so a second call after the same start returns dt unchanged.
float Action::firstStepTime(float dt) {
    if (!m_firstStep) return dt;
    m_firstStep = false;
    return firstStepAddsNoTime(m_startedFrame) ? 0.0f : dt;
}

// Subclasses call this first: it sets m_target, and clearing m_done is what lets a repeat run a
// finished action again.
void TimedAction::start(Node* target) {
    Action::start(target);
    m_elapsed.reset();
    m_done = false;
}

void TimedAction::step(float dt) {
    advance(firstStepTime(dt));
}

// With a duration of 0.5, 0.4 elapsed and a dt of 0.3, the action ends with update(1) and returns
// about 0.2.
float TimedAction::advance(float dt) {
    if (m_done || m_cancelled) return 0.0f;
    m_firstStep = false;
    m_elapsed.add(dt);
    if (m_elapsed.reached(m_duration)) {
        // Set before the update, which may run a callback: if that restarts the action, a flag set
        // afterwards would end the new run.
        m_done = true;
        update(1.0f);
        return float(std::max(0.0, m_elapsed.beyond(m_duration)));
    }
    update(m_duration > 0.0f ? float(m_elapsed.seconds() / double(m_duration)) : 1.0f);
    return 0.0f;
}

// An action cancelled before its end does not become done, so a runner has to look at isCancelled
// as well.
bool TimedAction::isDone() const {
    return m_done;
}

// --- factories --------------------------------------------------------------------------

TimedActionPtr moveTo(float seconds, Vec2 position) {
    return std::make_unique<MoveTo>(seconds, position);
}
TimedActionPtr moveBy(float seconds, Vec2 offset) {
    return std::make_unique<MoveBy>(seconds, offset);
}
TimedActionPtr scaleTo(float seconds, float scale) {
    return std::make_unique<ScaleTo>(seconds, scale, scale);
}
TimedActionPtr scaleTo(float seconds, float scaleX, float scaleY) {
    return std::make_unique<ScaleTo>(seconds, scaleX, scaleY);
}
TimedActionPtr rotateTo(float seconds, float degrees) {
    return std::make_unique<RotateTo>(seconds, degrees);
}
TimedActionPtr rotateBy(float seconds, float degrees) {
    return std::make_unique<RotateBy>(seconds, degrees);
}
TimedActionPtr fadeOut(float seconds) {
    return std::make_unique<FadeOut>(seconds);
}
TimedActionPtr delay(float seconds) {
    return std::make_unique<Delay>(seconds);
}
TimedActionPtr show() {
    return std::make_unique<Show>();
}
TimedActionPtr callBack(std::function<void()> fn) {
    return std::make_unique<CallBack>(std::move(fn));
}

// Nulls are replaced before the constructor runs, since it reads each member's duration.
TimedActionPtr sequence(ActionList actions) {
    for (auto& action : actions) action = orNothing(std::move(action), "sequence");
    return std::make_unique<Sequence>(std::move(actions));
}

ActionPtr repeatForever(TimedActionPtr inner) {
    return std::make_unique<RepeatForever>(orNothing(std::move(inner), "repeatForever"));
}

TimedActionPtr easeBackOut(TimedActionPtr inner) {
    return std::make_unique<Ease>(orNothing(std::move(inner), "easeBackOut"), backOut);
}

TimedActionPtr easeBackInOut(TimedActionPtr inner) {
    return std::make_unique<Ease>(orNothing(std::move(inner), "easeBackInOut"), backInOut);
}

// The action keeps its own copy of the frames, so the caller's animation may go away.
TimedActionPtr animate(const FrameAnimation& animation) {
    return std::make_unique<Animate>(animation);
}

}  // namespace eng
