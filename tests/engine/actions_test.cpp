/*
 * Runs actions on a node and checks its state after a counted number of frames. Durations are
 * given in seconds and expectations in frames, so the two agree only at the fixture's fixed step
 * of 1/60 s: 0.5 s is 30 frames. Several tests look one frame before the end as well as at it,
 * which catches an action that finishes early as well as one that finishes late.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/actions/action.h"
#include "engine_fixture.h"

namespace {

using eng::Vec2;

class ActionsTest : public EngineTest {
protected:
    // The scene owns the node, and this pointer only borrows it. The base class has already built
    // the engine and its scene when this initialiser runs, so add() has somewhere to put it.
    eng::Node* node = add(eng::Node::create());
};

// Each case runs one action to its end on a node at (10, 20), scale 1, rotation 0, opacity
// 255, and checks the end value for exact equality.
struct EndCase {
    const char* name;
    // A factory instead of a finished action, so that each action is made only when its case runs,
    // after the node has been reset.
    std::function<eng::ActionPtr()> make;
    int framesToEnd;  // at 1/60 s; started between frames, it counts from the next frame on
    std::function<bool(const eng::Node&)> atEnd;
};

TEST_F(ActionsTest, TimedActionsEndExactlyOnTheirLastFrame) {
    // The frame counts are the durations times 60: 0.3 s gives 18 and 0.7 s gives 42. A sequence
    // adds up its members, so 0.3 + 0.3 + 0.2 s gives 48. The zero-length scale-to after the 0.8 s
    // fade adds no frame, so that case ends at 48 too.
    const EndCase cases[] = {
        {"move-to",
         [] {
             return eng::moveTo(0.5f, {123.4f, -56.7f});
         },
         30, [](const eng::Node& n) { return n.position() == Vec2(123.4f, -56.7f); }},
        {"move-by",
         [] {
             // The expected end is written as start plus offset, 20 + 333.3f, so that it is
             // rounded as a float sum. A ready-made literal could differ in its last bit and fail
             // the exact comparison.
             return eng::moveBy(0.3f, {0.1f, 333.3f});
         },
         18, [](const eng::Node& n) { return n.position() == Vec2(10 + 0.1f, 20 + 333.3f); }},
        {"scale-to zero", [] { return eng::scaleTo(0.5f, 0.0f); }, 30,
         [](const eng::Node& n) { return n.scaleX() == 0.0f && n.scaleY() == 0.0f; }},
        {"scale-to per axis", [] { return eng::scaleTo(0.2f, 1.1f, 0.85f); }, 12,
         [](const eng::Node& n) { return n.scaleX() == 1.1f && n.scaleY() == 0.85f; }},
        {"rotate-by", [] { return eng::rotateBy(0.5f, 33.3f); }, 30,
         [](const eng::Node& n) { return n.rotation() == 33.3f; }},
        {"rotate-to", [] { return eng::rotateTo(0.5f, -3.0f); }, 30,
         [](const eng::Node& n) { return n.rotation() == -3.0f; }},
        {"fade-out", [] { return eng::fadeOut(0.8f); }, 48,
         [](const eng::Node& n) { return n.opacity() == 0; }},
        {"ease back-out",
         [] {
             return eng::easeBackOut(eng::moveTo(0.7f, {300.3f, 200.7f}));
         },
         42, [](const eng::Node& n) { return n.position() == Vec2(300.3f, 200.7f); }},
        {"ease back-in-out",
         [] {
             return eng::easeBackInOut(eng::moveBy(0.5f, {-768.0f, 0.0f}));
         },
         30, [](const eng::Node& n) { return n.position() == Vec2(10 - 768, 20); }},
        {"sequence of scale-to's",
         [] {
             return eng::sequence(eng::scaleTo(0.3f, 0.5f), eng::scaleTo(0.3f, 1.2f),
                                  eng::scaleTo(0.2f, 1.0f));
         },
         48, [](const eng::Node& n) { return n.scale() == 1.0f && n.scaleY() == 1.0f; }},
        {"sequence of a fade and a zero scale",
         [] { return eng::sequence(eng::fadeOut(0.8f), eng::scaleTo(0.0f, 0.0f)); }, 48,
         [](const eng::Node& n) { return n.opacity() == 0 && n.scale() == 0.0f; }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one node, so everything they change is put back here. Without it the
        // fade-out would leave opacity 0 for the later cases, and an action left over from a
        // failed case would go on moving the node.
        node->stopAllActions();
        node->setPosition(10, 20);
        node->setScale(1);
        node->setRotation(0);
        node->setOpacity(255);
        node->runAction(c.make());
        // A 30-frame action is checked after 29 frames, when its end must not hold yet, and again
        // after the thirtieth, which must both reach the end and remove the action.
        frames(c.framesToEnd - 1);
        EXPECT_FALSE(c.atEnd(*node)) << "ended a frame early";
        frames(1);
        EXPECT_TRUE(c.atEnd(*node));
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, EaseBackOutOvershootsBeforeSettling) {
    node->setPosition(0, 0);
    node->runAction(eng::easeBackOut(eng::moveTo(1.0f, {100, 0})));
    float furthest = 0;
    // The overshoot happens in the middle of the move, so the position is sampled after every
    // single frame. The move takes 60 frames, and the loop runs one more.
    for (int i = 0; i < 61; ++i) {
        frames(1);
        furthest = std::max(furthest, node->positionX());
    }
    EXPECT_GT(furthest, 105.0f);  // back-out with 1.70158 peaks near 110
    EXPECT_EQ(node->positionX(), 100.0f);
}

TEST_F(ActionsTest, SlideReversedHalfWayEndsExactlyWhereItBegan) {
    node->setPosition(60, 960);
    const Vec2 out{480, 0};
    node->runAction(eng::sequence(eng::delay(0), eng::easeBackOut(eng::moveBy(1.3f, out))));
    frames(61);  // about 1 s in, still moving
    ASSERT_NE(node->position(), Vec2(540, 960));
    // The first slide is not stopped: 61 of its 78 frames are over, and for the rest both slides
    // move the node together. Only if each adds its own share to the position do +480 and -480
    // cancel out and bring x back to 60. The 120 frames below outlast both.
    node->runAction(eng::sequence(eng::delay(0), eng::easeBackOut(eng::moveBy(1.3f, -out))));
    frames(120);
    EXPECT_EQ(node->position(), Vec2(60, 960));
}

TEST_F(ActionsTest, InstantMembersOfASequenceRunInTheSameStep) {
    int calls = 0;
    node->setVisible(false);
    // The delay of 0.1 s takes six frames. After five the node must still be hidden, and the sixth
    // has to end the delay, show the node, make the call and finish the zero-length move. The ten
    // frames after that show that the call is not repeated.
    node->runAction(eng::sequence(eng::delay(0.1f), eng::show(), eng::callBack([&] { ++calls; }),
                                  eng::moveTo(0.0f, {5, 5})));
    frames(5);
    EXPECT_FALSE(node->isVisible());
    frames(1);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->position(), Vec2(5, 5));
    frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, RepeatForeverKeepsCyclingAPulse) {
    node->runAction(
        eng::repeatForever(eng::sequence(eng::scaleTo(0.8f, 0.9f), eng::scaleTo(0.8f, 1.0f))));
    // Each half of the pulse takes 48 frames, so the samples fall exactly on its turning points. A
    // cycle that gained or lost a frame on restarting would miss 0.9 or 1.0 at a later mark.
    std::vector<float> atCycleMarks;
    for (int cycle = 0; cycle < 3; ++cycle) {
        frames(48);
        atCycleMarks.push_back(node->scale());
        frames(48);
        atCycleMarks.push_back(node->scale());
    }
    EXPECT_EQ(atCycleMarks, (std::vector<float>{0.9f, 1.0f, 0.9f, 1.0f, 0.9f, 1.0f}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RotateToTurnsTheShortWayAndEndsOnItsTargetAngle) {
    struct Case {
        float from, to;
        float halfWay;  // where the short way passes at half time
    };
    // For 720 to 90 the start looks the same as 0, so the short way is 90 forwards and passes 765
    // at half time. The end must then read 90, the angle asked for, not 810. From -170 to 170 the
    // short way is 20 backwards, through -180.
    const Case cases[] = {
        {350, 10, 360},  // forwards through 360, not back through 180
        {10, 350, 0},   {-170, 170, -180}, {720, 90, 765}, {30, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        node->setRotation(c.from);
        node->runAction(eng::rotateTo(0.2f, c.to));
        frames(6);
        EXPECT_NEAR(node->rotation(), c.halfWay, 1e-3f);
        frames(6);
        EXPECT_EQ(node->rotation(), c.to);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, StoppingAllActionsFromInsideACallbackIsSafe) {
    int later = 0;
    // The call-back stops the very sequence that is running it, so the second call-back must not
    // follow. The move started next is stopped before it has taken a step, which is why x must be
    // exactly 0.
    node->runAction(eng::sequence(eng::callBack([&] { node->stopAllActions(); }),
                                  eng::callBack([&] { ++later; })));
    node->runAction(eng::moveBy(1.0f, {100, 0}));
    frames(70);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->positionX(), 0.0f);
}

TEST_F(ActionsTest, StoppingByTagEndsOnlyThatKindAlsoFromACallback) {
    constexpr int kSlide = 7;
    // Tags the move before it is run and hands it back, so the call fits inside runAction.
    const auto slide = [](eng::TimedActionPtr move) {
        move->setTag(kSlide);
        return move;
    };
    node->runAction(slide(eng::moveTo(0.5f, {100, 0})));
    node->runAction(slide(eng::moveBy(0.5f, {0, 100})));
    node->runAction(eng::scaleTo(0.5f, 2.0f));
    Vec2 stoppedAt;
    // Stopped from inside another action's step, half-way through the slides.
    node->runAction(eng::sequence(eng::delay(0.25f), eng::callBack([&] {
                                      node->stopActionsByTag(kSlide);
                                      // Noted straight after the stop, so that any further step of
                                      // either slide would show as a difference at the end.
                                      stoppedAt = node->position();
                                  })));
    frames(60);
    EXPECT_GT(stoppedAt.x, 0.0f);
    EXPECT_LT(stoppedAt.x, 100.0f);
    EXPECT_EQ(node->position(), stoppedAt) << "the slides went no further";
    EXPECT_EQ(node->scale(), 2.0f) << "the untagged action ran to its end";
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWait) {
    auto offstage = eng::Node::create();
    offstage->runAction(eng::moveTo(0.1f, {50, 50}));
    frames(20);
    EXPECT_EQ(offstage->position(), Vec2(0, 0));
    // The unique_ptr is empty after the move, so the checks go on through the pointer that add()
    // returns.
    auto* onstage = add(std::move(offstage));
    frames(6);
    EXPECT_NE(onstage->position(), Vec2(50, 50));
    // The move lasts six frames but arrives with the seventh after the node joined the scene, one
    // more than for an action started on a node already there. The 20 frames spent outside count
    // for nothing.
    frames(1);
    EXPECT_EQ(onstage->position(), Vec2(50, 50));
}

}  // namespace
