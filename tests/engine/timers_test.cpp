/*
 * Schedules one-shot callbacks on scene nodes, advances the engine and checks which ran, in what
 * order and on which frame. Callbacks append a name to a shared list, and the tests read the
 * outcome from that list. Most waits are counted in frames of 1/60 s, while two tests pass one
 * long step instead, so that several timers fall due together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/action.h"
#include "engine_fixture.h"

namespace {

class TimersTest : public EngineTest {
protected:
    eng::Node* owner = add(eng::Node::create());
    std::vector<std::string> fired;

    std::function<void(float)> record(const std::string& name) {
        return [this, name](float) { fired.push_back(name); };
    }
    /// Frames run until `name` fires (0 when it never does within `limit`).
    int framesUntil(const std::string& name, int limit = 600) {
        // The whole list is searched, not just the newest entries, so a name left from an earlier
        // run would end the wait after one frame. Clear the list before waiting for the same name
        // again.
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (std::find(fired.begin(), fired.end(), name) != fired.end()) return i;
        }
        return 0;
    }
};

TEST_F(TimersTest, FiresOnceOnTheFrameItsDelayIsReached) {
    float elapsed = 0;
    owner->scheduleOnce("lock", 0.8f, [&](float seconds) {
        elapsed = seconds;
        fired.push_back("lock");
    });
    // 0.8 s at 60 frames a second is 48 frames.
    EXPECT_EQ(framesUntil("lock"), 48);
    EXPECT_NEAR(elapsed, 0.8f, 1e-4f);
    // Two more seconds leave room for a second 0.8 s run, so a timer that repeated would show up
    // here.
    frames(120);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(owner->isScheduled("lock"));
}

TEST_F(TimersTest, TheFrameATimerIsScheduledInAddsNoTime) {
    // Scheduled from inside frame 1 (an action callback), due 30 frames after it.
    owner->runAction(eng::callBack([&] { owner->scheduleOnce("t", 0.5f, record("t")); }));
    // Frame 1 runs the action and schedules the timer, then 30 frames make up the 0.5 s: 1 + 30 =
    // 31. Counting frame 1's own time would give 30.
    EXPECT_EQ(framesUntil("t"), 31);
}

TEST_F(TimersTest, AnActionAndATimerStartedTogetherEndInTheSameFrame) {
    auto startBoth = [this](float seconds, const std::string& from) {
        eng::Node* target = add(eng::Node::create());
        target->runAction(eng::sequence(eng::delay(seconds), eng::callBack([this, from] {
                                            fired.push_back("action " + from);
                                        })));
        target->scheduleOnce("timer", seconds, record("timer " + from));
    };
    // Between frames, from an action's call-back and from a timer's callback.
    using Start = std::function<void(float, const std::string&)>;
    const std::vector<std::pair<std::string, Start>> starts = {
        {"between frames", [&](float d, const std::string& n) { startBoth(d, n); }},
        {"action",
         [&](float d, const std::string& n) {
             // The duration and name are copied because this function has returned by the time the
             // call-back runs.
             owner->runAction(eng::callBack([&, d, n] { startBoth(d, n); }));
         }},
        {"timer",
         [&](float d, const std::string& n) {
             owner->scheduleOnce("start", 0, [&, d, n](float) { startBoth(d, n); });
         }},
    };
    // Long runs too: the two must not drift apart however many frames pass.
    for (const float seconds : {0.5f, 1.0f, 30.0f, 300.0f}) {
        for (const auto& [how, start] : starts) {
            char duration[32];
            std::snprintf(duration, sizeof duration, " %g s", double(seconds));
            const std::string name = how + duration;
            SCOPED_TRACE(name);
            fired.clear();
            start(seconds, name);
            // The limit grows with the duration: 300 s needs 18000 frames, far past the default
            // 600. The 10 spare frames cover starts that happen inside a frame.
            ASSERT_GT(framesUntil("action " + name, int(seconds * 60) + 10), 0);
            // Actions step before timers fire, in the one frame.
            EXPECT_EQ(fired, (std::vector<std::string>{"action " + name, "timer " + name}));
        }
    }
}

TEST_F(TimersTest, SchedulingAPendingKeyKeepsTheFirstDueTimeAndCallback) {
    owner->scheduleOnce("finish", 1.0f, record("first"));
    frames(30);
    owner->scheduleOnce("finish", 0.1f, record("second"));
    // 30 of the 60 frames have passed, so 30 remain. Had the second call replaced the first, its
    // 0.1 s would have run out after about 6.
    EXPECT_EQ(framesUntil("first"), 30);
    frames(60);
    EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
}

TEST_F(TimersTest, CancelledTimersAndTimersOfRemovedNodesNeverFire) {
    owner->scheduleOnce("cancelled", 0.1f, record("cancelled"));
    owner->unscheduleOnce("cancelled");
    auto* doomed = add(eng::Node::create());
    doomed->scheduleOnce("removed", 0.1f, record("removed"));
    doomed->removeFromParent();
    frames(60);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimersTest, ACallbackCanCancelOrRemoveTimersDueInTheSameFrame) {
    auto* other = add(eng::Node::create());
    owner->scheduleOnce("first", 0.2f, [&](float) {
        fired.push_back("first");
        owner->unscheduleOnce("cancelled");
        other->removeFromParent();
    });
    owner->scheduleOnce("cancelled", 0.5f, record("cancelled"));
    other->scheduleOnce("removed", 0.5f, record("removed"));
    // One step of a second makes all three due at once, and the 0.2 s callback runs first. The
    // second step shows that the other two were dropped, not merely put off.
    m_engine.step(1.0);
    m_engine.step(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
}

TEST_F(TimersTest, TimersDueInOneFrameFireMostOverdueFirstThenInSchedulingOrder) {
    owner->scheduleOnce("0.9", 0.9f, record("0.9"));
    owner->scheduleOnce("0.5 a", 0.5f, record("0.5 a"));
    auto* other = add(eng::Node::create());
    other->scheduleOnce("0.2", 0.2f, record("0.2"));
    owner->scheduleOnce("0.5 b", 0.5f, record("0.5 b"));
    m_engine.step(1.0);
    // After one second the timers are overdue by 0.8, 0.5, 0.5 and 0.1 s. The tie at 0.5 s goes to
    // the one scheduled first.
    EXPECT_EQ(fired, (std::vector<std::string>{"0.2", "0.5 a", "0.5 b", "0.9"}));
}

TEST_F(TimersTest, ACallbackMayScheduleItsOwnKeyAgain) {
    int count = 0;
    std::function<void(float)> again = [&](float) {
        // A pending key ignores new requests, so this works only if the key is free again before
        // its callback runs.
        if (++count < 3) owner->scheduleOnce("again", 0.1f, again);
    };
    owner->scheduleOnce("again", 0.1f, again);
    frames(60);
    EXPECT_EQ(count, 3);
}

}  // namespace
