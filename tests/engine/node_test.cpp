/*
 * Checks the node tree: how positions pass through nested scales and rotations, where bounding
 * boxes lie, in which order children draw, and how nodes enter and leave a running scene. Most
 * geometry is tested by converting points to world space or back and comparing them with
 * worked-out values. Drawing is observed through a renderer that notes the quads it is given. The
 * last test changes the tree from within enter and exit hooks, where both the lifetime of the
 * nodes and that of the vector they report to matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"
#include "engine_fixture.h"

namespace {

using eng::Rect;
using eng::Size;
using eng::Vec2;

class NodeTest : public EngineTest {};

// Allows for float rounding in chained transforms; 0.001 of a point is far below anything visible.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(NodeTest, SqueezedLayerDrawsChildrenTowardsItsCentre) {
    auto* layer = add(eng::Layer::create());
    layer->setScaleY(0.85f);
    auto* child = layer->addChild(box({384, 800}, {100, 50}));

    // Boxes stay in the layer's own coordinates; only drawing and conversion see the squeeze.
    EXPECT_EQ(child->boundingBox(), Rect(334, 775, 100, 50));
    // (50, 25) is the middle of the box, which lies on its position. The height 800 is 288 above
    // the layer's middle and is drawn at 512 + 244.8 = 756.8.
    expectNear(child->convertToWorldSpace({50, 25}), {384, 512 + (800 - 512) * 0.85f});
    expectNear(layer->convertToNodeSpace({384, 512 + (800 - 512) * 0.85f}), {384, 800});
    // A point level with the middle stays put, and x is not scaled.
    expectNear(layer->convertToWorldSpace({0, 512}), {0, 512});
}

TEST_F(NodeTest, RotationIsClockwiseAndBoxesAreAxisAligned) {
    auto* parent = add(eng::Node::create());
    parent->setPosition(100, 100);
    parent->setRotation(90);
    auto* child = parent->addChild(box({10, 0}, {100, 50}));

    // The child's centre is its position (10, 0). A clockwise quarter turn makes that (0, -10),
    // and the parent's (100, 100) brings it to (100, 90).
    EXPECT_EQ(child->convertToWorldSpace({50, 25}), Vec2(100, 90));
    child->setRotation(90);
    // In the parent's coordinates the parent's own turn plays no part. The sides swap to 50 by 100
    // around (10, 0), so the corner is at 10 - 25 = -15 and 0 - 50 = -50.
    EXPECT_EQ(child->boundingBox(), Rect(-15, -50, 50, 100));
}

TEST_F(NodeTest, ConvertToNodeSpaceUndoesEveryAncestor) {
    auto* layer = add(eng::Layer::create());
    layer->setScaleY(0.85f);
    auto* strip = layer->addChild(eng::ColourLayer::create({0, 0, 0, 0}, 3072, 1024));
    strip->setPosition(-768, 0);
    auto* tile = strip->addChild(box({574, 930}, {300, 200}));
    tile->setRotation(30);
    tile->setScale(0.9f, 1.3f);

    // Two opposite corners and a point inside. Rotation with unequal scales, the strip's shift and
    // the layer's squeeze must be undone in the reverse order to get back to the start.
    for (Vec2 p : {Vec2(0, 0), Vec2(12.5f, 190), Vec2(300, 200)}) {
        expectNear(tile->convertToNodeSpace(tile->convertToWorldSpace(p)), p);
    }
}

TEST_F(NodeTest, ZeroScaleLeavesAnEmptyBoxAtThePositionThatStillMeetsEdges) {
    auto* drop = add(box({200, 300}, {40, 40}));
    drop->setScale(0);

    const Rect empty = drop->boundingBox();
    EXPECT_EQ(empty, Rect(200, 300, 0, 0));
    EXPECT_TRUE(empty.containsPoint({200, 300}));
    // 150 + 50 = 200 and 250 + 50 = 300, so touching counts as meeting. One point narrower, the
    // rectangle ends at 199 and misses.
    EXPECT_TRUE(Rect(150, 250, 50, 50).intersectsRect(empty));  // corner on the point
    EXPECT_FALSE(Rect(150, 250, 49, 50).intersectsRect(empty));

    // Nothing under a zero scale contains a converted point, and nothing crashes.
    auto* inside = drop->addChild(box({20, 20}, {40, 40}));
    // A zero scale has no inverse, so the result is NaN. Comparisons with NaN are false, which is
    // why the containment check below says no without a special case.
    const Vec2 converted = drop->convertToNodeSpace({200, 300});
    EXPECT_TRUE(std::isnan(converted.x));
    EXPECT_FALSE(inside->boundingBox().containsPoint(converted));
}

TEST_F(NodeTest, BoxContainmentIncludesEveryEdge) {
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 point;
        bool inside;
    };
    // The far edges are at 10 + 30 = 40 and 20 + 40 = 60, and both belong to the rectangle.
    const Case cases[] = {{{10, 20}, true},     {{40, 60}, true},      {{25, 60}, true},
                          {{9.99f, 30}, false}, {{25, 60.01f}, false}, {{NAN, 30}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

// Records the quads drawn; a colour layer's width serves as its name.
class RecordingRenderer : public eng::Renderer {
public:
    void drawQuad(const eng::QuadCommand& quad) override { widths.push_back(quad.size.width); }
    // Has to exist for the interface; the colour layers of these tests arrive as quads.
    void drawTriangles(eng::Texture*, std::span<const eng::Vertex>, std::span<const int>,
                       eng::BlendMode) override {}
    std::uint64_t drawCalls() const override { return widths.size(); }
    void resetDrawCalls() override { widths.clear(); }
    std::vector<float> widths;
};

TEST_F(NodeTest, ChildrenDrawInZOrderThenInsertionOrderWithNegativeZBeforeTheParent) {
    auto quad = [](float width) { return eng::ColourLayer::create({255, 0, 0, 255}, width, 10); };
    auto* parent = add(quad(1));
    parent->addChild(quad(2), 1);
    parent->addChild(quad(3), -1);
    auto* late = parent->addChild(quad(4), 0);
    parent->addChild(quad(5), 0);
    // Hidden, and the next one fully transparent: 6 and 7 must not appear in the lists.
    parent->addChild(quad(6), 0)->setVisible(false);
    parent->addChild(quad(7), 0)->setOpacity(0);

    RecordingRenderer renderer;
    m_scene->visit(renderer, eng::Affine::identity());
    // 3 has a negative z and precedes its parent 1, then 4 and 5 follow in the order they were
    // added, then 2 with z 1.
    EXPECT_EQ(renderer.widths, (std::vector<float>{3, 1, 4, 5, 2}));

    // The change has to re-sort the children: 4 moves from the front of the z 0 group to behind 2.
    late->setLocalZOrder(2);
    renderer.widths.clear();
    m_scene->visit(renderer, eng::Affine::identity());
    EXPECT_EQ(renderer.widths, (std::vector<float>{3, 1, 5, 2, 4}));
}

TEST_F(NodeTest, ChildrenEnterAndLeaveTheRunningScene) {
    auto* parent = add(eng::Node::create());
    auto* child = parent->addChild(eng::Node::create());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->scene(), m_scene);

    // A subtree outside the scene is not running. Attaching its root must start the nodes below it
    // as well, not just the root.
    auto detached = eng::Node::create();
    auto* grandchild = detached->addChild(eng::Node::create());
    EXPECT_FALSE(grandchild->isRunning());
    parent->addChild(std::move(detached));
    EXPECT_TRUE(grandchild->isRunning());
}

// A node whose enter and exit hooks do what a test asks, and that says when it goes.
class Hooked : public eng::Node {
public:
    // Keeps a reference to `gone`, so the vector must outlive the node; the destructor writes to
    // it.
    explicit Hooked(std::vector<std::string>& gone, std::string name)
        : m_gone(gone), m_name(std::move(name)) {}
    ~Hooked() override { m_gone.push_back(m_name); }
    // The base call comes first, so the hook acts on a node that has already entered.
    void onEnter() override {
        Node::onEnter();
        if (onEnterHook) onEnterHook();
    }
    void onExit() override {
        Node::onExit();
        if (onExitHook) onExitHook();
    }
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;

private:
    std::vector<std::string>& m_gone;
    std::string m_name;
};

// A hook that changes the tree while its parent still walks the children (outside a frame,
// as a screen's start-up or a host call does) must not free what the walk holds next.
TEST_F(NodeTest, EnterAndExitHooksMayRemoveSiblingsOrThemselves) {
    enum class Hook { Enter, Exit };
    enum class Victim { NextSibling, Itself, Parent };
    struct Case {
        const char* name;
        Hook hook;
        Victim victim;
        // What brings the hooks on: the tree joins the scene, leaves it, or the scene changes.
        std::function<void(std::unique_ptr<eng::Node>, eng::Node*&)> trigger;
    };
    // `parent` is filled in when `add` returns, which is after the enter hooks have run.
    const auto joinScene = [this](std::unique_ptr<eng::Node> tree, eng::Node*& parent) {
        parent = add(std::move(tree));
    };
    const auto leaveScene = [this](std::unique_ptr<eng::Node> tree, eng::Node*& parent) {
        parent = add(std::move(tree));
        parent->removeFromParent();
    };
    const auto runScene = [this](std::unique_ptr<eng::Node> tree, eng::Node*& parent) {
        parent = add(std::move(tree));
        m_engine.runScene(eng::Scene::create());
    };
    const Case cases[] = {
        {"enter removes the next sibling", Hook::Enter, Victim::NextSibling, joinScene},
        {"enter removes itself", Hook::Enter, Victim::Itself, joinScene},
        {"enter removes the parent", Hook::Enter, Victim::Parent, joinScene},
        {"exit removes the next sibling", Hook::Exit, Victim::NextSibling, leaveScene},
        {"exit removes the next sibling as the scene goes", Hook::Exit, Victim::NextSibling,
         runScene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> gone;
        auto tree = std::make_unique<Hooked>(gone, "parent");
        auto* first = tree->addChild(std::make_unique<Hooked>(gone, "first"));
        auto* second = tree->addChild(std::make_unique<Hooked>(gone, "second"));
        tree->addChild(std::make_unique<Hooked>(gone, "third"));
        eng::Node* parent = nullptr;
        // The hook always sits on `first`, so `second` is the child the walk comes to next. The
        // plain pointers are taken before the tree is moved away, and the nodes keep their
        // addresses.
        eng::Node* victim = c.victim == Victim::NextSibling ? second
                            : c.victim == Victim::Itself    ? first
                                                            : tree.get();
        const std::string victimName = c.victim == Victim::NextSibling ? "second"
                                       : c.victim == Victim::Itself    ? "first"
                                                                       : "parent";
        // Once only: the removal itself brings more exits.
        auto hook = [victim, armed = true]() mutable {
            if (std::exchange(armed, false)) victim->removeFromParent();
        };
        (c.hook == Hook::Enter ? first->onEnterHook : first->onExitHook) = hook;

        c.trigger(std::move(tree), parent);
        ASSERT_FALSE(gone.empty()) << "the removed node is destroyed once the walk is over";
        // Only the front is compared, since others may follow. When the parent is the victim, its
        // destructor body runs before its children are freed, so "parent" still comes first.
        EXPECT_EQ(gone.front(), victimName);
        if (c.victim == Victim::NextSibling && c.hook == Hook::Enter) {
            // `first` and `third` remain, and `third` was entered although its neighbour vanished
            // during the walk.
            ASSERT_EQ(parent->children().size(), 2u);
            EXPECT_TRUE(parent->children().back()->isRunning()) << "the walk went on past it";
        }
        // Takes the tree out while `gone` still exists. With the parent as victim the pointer is
        // stale and must not be used.
        if (c.hook == Hook::Enter && c.victim != Victim::Parent) parent->removeFromParent();
        // The case that runs a new scene leaves the fixture pointing at the old one, so it is
        // brought up to date for the next case.
        m_scene = m_engine.runningScene();
        frames(1);  // a scene left behind goes now, while `gone` still exists
    }
}

}  // namespace
