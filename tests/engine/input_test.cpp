#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/button_menu.h"
#include "engine_fixture.h"

namespace {

using eng::Vec2;

/// A screen as the game builds one: a layer with a non-swallowing listener that records what
/// reaches it, and the back key.
class RecordingScreen : public eng::Layer {
public:
    RecordingScreen() {
        auto listener = std::make_unique<eng::TouchListener>();
        listener->onBegan = [this](eng::Touch& t) {
            events.push_back("began " + position(t));
            return true;
        };
        listener->onMoved = [this](eng::Touch& t) { events.push_back("moved " + position(t)); };
        listener->onEnded = [this](eng::Touch& t) {
            events.push_back("ended " + position(t));
            if (onEnded) onEnded();
        };
        listener->onCancelled = [this](eng::Touch& t) {
            events.push_back("cancelled " + position(t));
        };
        addTouchListener(std::move(listener));
        setKeypadEnabled(true);
    }
    void onKeyReleased(eng::KeyCode) override { events.push_back("back"); }

    static std::string position(const eng::Touch& t) {
        return std::to_string(int(t.location().x)) + "," + std::to_string(int(t.location().y));
    }
    std::vector<std::string> events;
    /// Runs after an end is recorded.
    std::function<void()> onEnded;
};

class InputTest : public EngineTest {
protected:
    // The scene owns the screen and this is a plain pointer to it. The initialiser runs after the
    // EngineTest base is built, which `add` depends on.
    RecordingScreen* screen = add(std::make_unique<RecordingScreen>());
    std::vector<std::string> pressed;

    /// A 100 x 60 button named `name` in its own menu at `at`, added to `parent`.
    eng::ButtonMenu* button(const std::string& name, Vec2 at, eng::Node* parent = nullptr,
                            int zOrder = 100) {
        // The name is captured by value since the callback outlives this call. The suffix catches
        // a callback that runs before the button lets go of its pressed look: the entry would read
        // "play still selected" and no longer equal "play".
        auto b = eng::ImageButton::create(name, name, [this, name](eng::ImageButton* sender) {
            pressed.push_back(name + (sender->isSelected() ? " still selected" : ""));
        });
        // Gives the button a known hit area. The tests treat `at` as its centre, so a button at
        // (384, 300) covers x 334 to 434 and y 270 to 330.
        b->setContentSize({100, 60});
        // `addChild` takes ownership and hands back a plain pointer, valid for as long as the menu
        // stays in the tree.
        auto* menu =
            (parent ? parent : screen)->addChild(eng::ButtonMenu::create(std::move(b)), zOrder);
        menu->setPosition(at);
        return menu;
    }
    // Works only for a menu whose first child is an ImageButton, as `button` builds it. The cast
    // is unchecked, and an empty menu has no front to read.
    static eng::ImageButton* buttonOf(eng::ButtonMenu* menu) {
        return static_cast<eng::ImageButton*>(menu->children().front().get());
    }
    // Queues the event and runs a frame, so it has been dispatched when the helper returns. Tests
    // that need several events in one frame queue them on the engine instead. These helpers share
    // touch number 1, so they can't describe two fingers at once.
    void down(Vec2 p) {
        m_engine.queueTouchBegan(1, p);
        frames(1);
    }
    void move(Vec2 p) {
        m_engine.queueTouchMoved(1, p);
        frames(1);
    }
    void up(Vec2 p) {
        m_engine.queueTouchEnded(1, p);
        frames(1);
    }
    // Press and release fall in separate frames.
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
};

TEST_F(InputTest, AButtonPressFiresOnReleaseAndNeverReachesTheScreenBelow) {
    button("play", {384, 300});
    // 36 points right of the centre and 20 above it, inside the half size of 50 by 30.
    tap({420, 320});
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_TRUE(screen->events.empty());

    // 200 points above the button, so the menu leaves it alone. It also proves that the screen
    // does listen, and that its empty list above came from the menu swallowing the first tap.
    tap({384, 500});
    EXPECT_EQ(screen->events, (std::vector<std::string>{"began 384,500", "ended 384,500"}));
}

TEST_F(InputTest, AButtonFiresOnlyWhenTheTouchEndsOnTheButtonItBeganOn) {
    auto* left = button("left", {100, 100});
    button("right", {300, 100});

    // Began on the left button and ended on the right one: neither fires, because the right menu
    // was not asked about a touch that began elsewhere.
    down({100, 100});
    EXPECT_TRUE(buttonOf(left)->isSelected());
    // Leaving the button clears its pressed look, but the menu keeps its claim, which is what lets
    // the second half of the test come back to the button.
    move({300, 100});
    EXPECT_FALSE(buttonOf(left)->isSelected());
    up({300, 100});
    EXPECT_TRUE(pressed.empty());

    down({100, 100});
    move({600, 600});
    // Back within the button, 10 points off its centre on both axes, so the release counts.
    move({110, 90});
    up({110, 90});
    EXPECT_EQ(pressed, (std::vector<std::string>{"left"}));
    EXPECT_FALSE(buttonOf(left)->isSelected());
    // Even the move to (600, 600), over bare screen, went to the menu that had claimed the touch.
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(InputTest, HiddenOrDisabledButtonsLetTheTouchThrough) {
    // `spoil` gets both the menu and the node holding it, since the last case hides the ancestor
    // and leaves the menu itself untouched.
    struct Case {
        const char* name;
        std::function<void(eng::ButtonMenu*, eng::Node* holder)> spoil;
    };
    const Case cases[] = {
        {"menu hidden", [](eng::ButtonMenu* m, eng::Node*) { m->setVisible(false); }},
        {"menu disabled", [](eng::ButtonMenu* m, eng::Node*) { m->setEnabled(false); }},
        {"button hidden", [](eng::ButtonMenu* m, eng::Node*) { buttonOf(m)->setVisible(false); }},
        {"button disabled", [](eng::ButtonMenu* m, eng::Node*) { buttonOf(m)->setEnabled(false); }},
        {"ancestor hidden", [](eng::ButtonMenu*, eng::Node* h) { h->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new holder for each case keeps one case's hidden or disabled state out of the next.
        // Removing it at the end takes the menu along.
        auto* holder = screen->addChild(eng::Node::create(), 50);
        c.spoil(button(c.name, {384, 300}, holder), holder);
        screen->events.clear();
        tap({384, 300});
        EXPECT_TRUE(pressed.empty());
        // One "began" and one "ended": the touch went through to the screen whole.
        EXPECT_EQ(screen->events.size(), 2u);
        holder->removeFromParent();
    }
}

// Asking runs in the reverse of drawing, so what the player sees on top gets the first say. With
// equal z the node added later is drawn later, hence "z 5 later" before "z 5".
TEST_F(InputTest, ListenersAreAskedFromTheNodeDrawnLast) {
    std::vector<std::string> asked;
    auto listen = [&](const std::string& name, int zOrder) {
        auto* node = screen->addChild(eng::Node::create(), zOrder);
        auto listener = std::make_unique<eng::TouchListener>();
        // Claims without swallowing, so the listeners further down are still asked. `asked` is
        // held by reference, while `name` is copied because it dies when `listen` returns.
        listener->onBegan = [&asked, name](eng::Touch&) {
            asked.push_back(name);
            return true;
        };
        node->addTouchListener(std::move(listener));
    };
    listen("z 5", 5);
    listen("z 1", 1);
    listen("z 5 later", 5);
    listen("z -1", -1);  // drawn before the screen itself
    button("menu", {384, 300}, nullptr, 3);

    // Far from the button, so the menu does not take it and the walk goes through to the bottom.
    tap({0, 0});
    EXPECT_EQ(asked, (std::vector<std::string>{"z 5 later", "z 5", "z 1", "z -1"}));
    // The screen is asked too, between "z 1" and "z -1", but it records in its own list.
    EXPECT_EQ(screen->events.size(), 2u);

    // The menu sits between z 1 and z 5 and swallows what it takes.
    asked.clear();
    tap({384, 300});
    EXPECT_EQ(asked, (std::vector<std::string>{"z 5 later", "z 5"}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"menu"}));
}

// The screen shrinks about its middle, y = 512, so the button is drawn lower than its own position
// says. Hit testing has to go through the same transform as drawing.
TEST_F(InputTest, AMenuUnderASqueezedScreenHitsWhereItIsDrawn) {
    screen->setScaleY(0.85f);
    button("squeezed", {384, 900});
    // 512 + 388 * 0.85 = 841.8. The button's half height shrinks from 30 to 25.5, so it reaches up
    // to about 867 and a tap at its unsqueezed 900 misses.
    const float drawnY = 512 + (900 - 512) * 0.85f;
    tap({384, 900});
    EXPECT_TRUE(pressed.empty());
    tap({384, drawnY});
    EXPECT_EQ(pressed, (std::vector<std::string>{"squeezed"}));
}

TEST_F(InputTest, WhileDispatchIsOffNoEventReachesAnyoneAndSuchTouchesStayDead) {
    auto& dispatch = m_engine.dispatcher();

    // Began while off: nothing of it is delivered, even once dispatch is back.
    dispatch.setEnabled(false);
    down({10, 10});
    dispatch.setEnabled(true);
    move({20, 20});
    up({30, 30});
    EXPECT_TRUE(screen->events.empty());

    // Claimed, then moved and ended while off: the move and the back key are dropped, and
    // the end waits for dispatch to come back.
    down({40, 40});
    dispatch.setEnabled(false);
    move({50, 50});
    up({60, 60});
    m_engine.queueBackKey();
    frames(1);
    dispatch.setEnabled(true);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"began 40,40"}));
    frames(1);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"began 40,40", "ended 60,60"}));

    // Claimed, moved while off, ended after dispatch came back: only the end arrives.
    screen->events.clear();
    down({70, 70});
    dispatch.setEnabled(false);
    move({80, 80});
    dispatch.setEnabled(true);
    up({90, 90});
    EXPECT_EQ(screen->events, (std::vector<std::string>{"began 70,70", "ended 90,90"}));
}

// A finger lifted while dispatch is off has lifted all the same: once dispatch is back, what
// took its touch hears it end where the finger left (a tool dragged through a lock is put
// down), but a button lets go without firing, as a lock keeps presses out, and a touch the
// platform cancelled stays cancelled. Ends used to be lost in a lock, and buttons to stay
// pressed until the next touch.
TEST_F(InputTest, ATouchEndedWhileDispatchIsOffEndsForItsTakersOnceItIsBackAndPressesNothing) {
    auto& dispatch = m_engine.dispatcher();
    auto* menu = button("play", {384, 300});
    struct Case {
        const char* what;
        Vec2 from;
        Vec2 liftedAt;
        bool cancelled;  ///< the platform cancels the touch instead of a lift
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a button", {384, 300}, {384, 300}, false, {}},
        {"a button, left and back while off", {384, 300}, {390, 310}, false, {}},
        {"the screen", {50, 50}, {50, 50}, false, {"began 50,50", "ended 50,50"}},
        {"the screen, moved while off", {50, 50}, {80, 90}, false, {"began 50,50", "ended 80,90"}},
        {"the screen, cancelled", {50, 50}, {50, 50}, true, {"began 50,50", "cancelled 50,50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->events.clear();
        down(c.from);
        const bool onButton = buttonOf(menu)->isSelected();
        dispatch.setEnabled(false);
        if (c.liftedAt != c.from) move({600, 600});
        if (c.cancelled) {
            dispatch.queue({eng::InputEvent::Kind::TouchCancelled, 1, c.liftedAt});
            frames(1);
        } else {
            up(c.liftedAt);
        }
        frames(2);
        EXPECT_EQ(dispatch.touchesTracked(), 1u) << "its end waits for dispatch";
        EXPECT_EQ(buttonOf(menu)->isSelected(), onButton) << "nothing reaches anyone while off";
        dispatch.setEnabled(true);
        frames(1);
        EXPECT_FALSE(buttonOf(menu)->isSelected());
        EXPECT_EQ(dispatch.touchesTracked(), 0u);
        EXPECT_TRUE(pressed.empty()) << "a press lifted in a lock fires nothing";
        EXPECT_EQ(screen->events, c.heard);
    }
    // A scene change on the way forgets it with the scene.
    down({50, 50});
    dispatch.setEnabled(false);
    up({50, 50});
    dispatch.reset();
    EXPECT_EQ(dispatch.touchesTracked(), 0u);
}

// Two fingers lifted in one lock: the first end's handler locks input again (the spa's advance
// does), so the second finger's end waits for that lock to end too, and a touch made in the
// second lock stays out.
TEST_F(InputTest, EndsHeldThroughALockWaitForEveryLockAHandlerStartsOnTheWay) {
    auto& dispatch = m_engine.dispatcher();
    int ends = 0;
    screen->onEnded = [&] {
        if (++ends == 1) dispatch.setEnabled(false);
    };
    m_engine.queueTouchBegan(1, {10, 10});
    m_engine.queueTouchBegan(2, {20, 20});
    frames(1);
    dispatch.setEnabled(false);
    m_engine.queueTouchEnded(1, {11, 11});
    m_engine.queueTouchEnded(2, {21, 21});
    frames(1);
    dispatch.setEnabled(true);
    frames(1);
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"began 10,10", "began 20,20", "ended 11,11"}));
    EXPECT_FALSE(dispatch.isEnabled());
    tap({30, 30});
    EXPECT_EQ(dispatch.touchesTracked(), 1u);
    dispatch.setEnabled(true);
    frames(1);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"began 10,10", "began 20,20", "ended 11,11",
                                                        "ended 21,21"}));
    EXPECT_EQ(dispatch.touchesTracked(), 0u);
}

TEST_F(InputTest, AHandlerThatSwitchesDispatchOffDropsTheRestOfTheFramesEvents) {
    auto* menu = button("video", {384, 300});
    // Replaces the callback that `button` installed, so `pressed` plays no part here.
    buttonOf(menu)->setCallback(
        [&](eng::ImageButton*) { m_engine.dispatcher().setEnabled(false); });
    // All four events go into one frame. The callback runs at the release of touch 1, so touch 2
    // and the back key are still to come when dispatch goes off.
    m_engine.queueTouchBegan(1, {384, 300});
    m_engine.queueTouchEnded(1, {384, 300});
    m_engine.queueTouchBegan(2, {10, 10});
    m_engine.queueBackKey();
    frames(1);
    EXPECT_TRUE(screen->events.empty());
    EXPECT_FALSE(m_engine.dispatcher().isEnabled());
}

TEST_F(InputTest, TheBackKeyReachesLayersWithKeyHandlingOnly) {
    m_engine.queueBackKey();
    frames(1);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"back"}));

    // The count staying at 1 shows that the second key was not recorded.
    screen->setKeypadEnabled(false);
    m_engine.queueBackKey();
    frames(1);
    EXPECT_EQ(screen->events.size(), 1u);
}

TEST_F(InputTest, AListenerRemovedWhileItHoldsATouchIsNotCalledAgain) {
    auto* menu = button("gone", {384, 300});
    down({384, 300});
    // Touch 1 is held by the menu at this point. Both possible receivers go before it moves.
    screen->removeTouchListeners();
    menu->removeFromParent();
    // Still inside where the button was, so a menu that was called after its removal would have
    // fired on release.
    move({384, 310});
    up({384, 310});
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(InputTest, AButtonRemovedByItsOwnCallbackIsDestroyedSafelyAfterTheWalk) {
    auto* menu = button("self", {384, 300});
    buttonOf(menu)->setCallback([&](eng::ImageButton* sender) {
        // The sender's parent is the menu, so this takes away the button whose callback is
        // running. The next line still reads the capture stored in that callback, which holds only
        // if the nodes outlive the call.
        sender->parent()->removeFromParent();
        pressed.push_back("self");
    });
    tap({384, 300});
    EXPECT_EQ(pressed, (std::vector<std::string>{"self"}));
    EXPECT_EQ(screen->children().size(), 0u);
}

// Touches that come and go beside a held one each reach their own listeners, and the held one
// keeps its claims to its end.
TEST_F(InputTest, EachTouchKeepsItsOwnClaimsWhileOthersComeAndGo) {
    button("b", {384, 300});
    m_engine.queueTouchBegan(1, {10, 10});
    frames(1);
    // Touches 2 and 4 press and release the button, touch 3 slides off it. Each gets a frame for
    // its start and one for its end, all while touch 1 rests on the screen.
    for (int id = 2; id <= 4; ++id) {
        m_engine.queueTouchBegan(id, {384, 300});
        frames(1);
        m_engine.queueTouchEnded(id, id == 3 ? Vec2{600, 600} : Vec2{384, 300});
        frames(1);
    }
    // Move and end share a frame and arrive in the order they were queued.
    m_engine.queueTouchMoved(1, {20, 20});
    m_engine.queueTouchEnded(1, {30, 30});
    frames(1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"b", "b"})) << "the third ended off the button";
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"began 10,10", "moved 20,20", "ended 30,30"}));
}

TEST_F(InputTest, ASceneChangeDropsWhatWasMadeOnTheOldSceneButNotTheNextTouches) {
    down({10, 10});
    auto next = eng::Scene::create();
    auto* newScreen = next->addChild(std::make_unique<RecordingScreen>());
    m_engine.replaceScene(std::move(next));
    // The old scene still shows until the switch: the end of its touch, a second press and
    // the back key made then arrive in the frame of the switch, and reach no one.
    m_engine.queueTouchEnded(1, {10, 10});
    m_engine.queueTouchBegan(2, {20, 20});
    m_engine.queueTouchEnded(2, {20, 20});
    m_engine.queueBackKey();
    frames(1);
    EXPECT_TRUE(newScreen->events.empty());
    // Once the new scene is drawn, its touches are its own.
    m_engine.queueTouchBegan(3, {30, 30});
    frames(1);
    EXPECT_EQ(newScreen->events, (std::vector<std::string>{"began 30,30"}));
}

// A scene of its own for each case: a screen that records, a claiming listener above it
// that records too, and on top a listener whose handler does what the case says.
class HandlerWalkTest : public EngineTest {
protected:
    // The phase of a touch in which the top listener performs its act.
    enum class When { Began, Moved, Ended };
    using Act = std::function<void(eng::Node* top)>;

    // The pointers lead into the running scene and vector of the caller; Stage owns nothing.
    struct Stage {
        RecordingScreen* screen = nullptr;
        eng::Node* top = nullptr;
        std::vector<std::string>* below = nullptr;
    };

    // Builds the scene so that the walk asks top (z 2), then lower (z 1), then the screen that is
    // their parent. The lower listener keeps a reference to `below`, so the caller's vector has to
    // live as long as touches can arrive.
    Stage stage(bool topSwallows, When when, const Act& act, std::vector<std::string>& below) {
        auto scene = eng::Scene::create();
        Stage s;
        s.below = &below;
        s.screen = scene->addChild(std::make_unique<RecordingScreen>());
        auto* lower = s.screen->addChild(eng::Node::create(), 1);
        auto listener = std::make_unique<eng::TouchListener>();
        listener->onBegan = [&below](eng::Touch&) {
            below.push_back("lower began");
            return true;
        };
        listener->onMoved = [&below](eng::Touch&) { below.push_back("lower moved"); };
        listener->onEnded = [&below](eng::Touch&) { below.push_back("lower ended"); };
        lower->addTouchListener(std::move(listener));

        s.top = s.screen->addChild(eng::Node::create(), 2);
        auto topListener = std::make_unique<eng::TouchListener>();
        topListener->swallowTouches = topSwallows;
        // Copied into the three handlers below, with the act and the node pointer inside, since
        // they run after this function has returned. In phases other than `when` it does nothing.
        auto run = [when, act, top = s.top](When now) {
            if (now == when) act(top);
        };
        topListener->onBegan = [run](eng::Touch&) {
            // Claims in every case, otherwise the moved and ended acts would have no touch to run
            // on.
            run(When::Began);
            return true;
        };
        topListener->onMoved = [run](eng::Touch&) { run(When::Moved); };
        topListener->onEnded = [run](eng::Touch&) { run(When::Ended); };
        s.top->addTouchListener(std::move(topListener));
        m_engine.runScene(std::move(scene));
        return s;
    }
};

TEST_F(HandlerWalkTest, AHandlerThatSwallowsSwitchesDispatchOffOrLeavesTheSceneEndsTheWalk) {
    const Act removeOwnNode = [](eng::Node* top) { top->removeFromParent(); };
    const Act dispatchOff = [this](eng::Node*) { m_engine.dispatcher().setEnabled(false); };
    RecordingScreen* next = nullptr;
    const Act replaceScene = [this, &next](eng::Node*) {
        auto scene = eng::Scene::create();
        next = scene->addChild(std::make_unique<RecordingScreen>());
        m_engine.replaceScene(std::move(scene));
    };
    struct Case {
        const char* name;
        bool topSwallows;
        When when;
        Act act;
        std::vector<std::string> below;  // what the lower listener and the screen get
        std::vector<std::string> nextScene;
    };
    const std::vector<std::string> began = {"lower began", "began 10,10"};
    const std::vector<std::string> moved = {"lower began", "lower moved", "began 10,10",
                                            "moved 20,20"};
    // A second touch in the same frame reaches whoever is left; it was made on the screen
    // that goes, so the next scene never hears it.
    const Case cases[] = {
        {"claims, swallows and removes its own node",
         true,
         When::Began,
         removeOwnNode,
         {"lower began", "began 40,40"},
         {}},
        {"switches dispatch off in began", false, When::Began, dispatchOff, {}, {}},
        {"switches dispatch off in moved", false, When::Moved, dispatchOff, began, {}},
        {"switches dispatch off in ended", false, When::Ended, dispatchOff, moved, {}},
        {"replaces the scene in began", false, When::Began, replaceScene, {}, {}},
        {"replaces the scene in moved", false, When::Moved, replaceScene, began, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> below;
        next = nullptr;
        Stage s = stage(c.topSwallows, c.when, c.act, below);
        // Everything arrives in one frame, so nothing but the walk's rules stops it.
        m_engine.queueTouchBegan(1, {10, 10});
        m_engine.queueTouchMoved(1, {20, 20});
        m_engine.queueTouchEnded(1, {30, 30});
        m_engine.queueTouchBegan(2, {40, 40});
        frames(1);
        for (const std::string& e : s.screen->events) below.push_back(e);
        EXPECT_EQ(below, c.below);
        frames(1);
        EXPECT_EQ(next ? next->events : std::vector<std::string>{}, c.nextScene);
        m_engine.dispatcher().setEnabled(true);
    }
}

TEST_F(HandlerWalkTest, TheBackKeyStopsAtAHandlerThatSwitchesDispatchOffOrLeavesTheScene) {
    struct Case {
        const char* name;
        std::function<void(eng::Engine&)> act;
    };
    const Case cases[] = {
        {"dispatch off", [](eng::Engine& e) { e.dispatcher().setEnabled(false); }},
        {"scene replaced", [](eng::Engine& e) { e.replaceScene(eng::Scene::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = eng::Scene::create();
        auto* below = scene->addChild(std::make_unique<RecordingScreen>());
        // Drawn above, so asked first.
        struct Acting : RecordingScreen {
            std::function<void()> act;
            void onKeyReleased(eng::KeyCode) override { act(); }
        };
        auto* above = scene->addChild(std::make_unique<Acting>(), 1);
        above->act = [this, &c] { c.act(m_engine); };
        m_engine.runScene(std::move(scene));
        m_engine.queueBackKey();
        frames(1);
        EXPECT_TRUE(below->events.empty());
        m_engine.dispatcher().setEnabled(true);
    }
}

TEST_F(HandlerWalkTest, ALayerThatSwallowsKeysIsTheLastToHearThem) {
    struct Case {
        const char* name;
        bool swallows;
        bool removesItself;
        std::vector<std::string> below;
    };
    // The last case checks that swallowing still counts when the layer is out of the tree by the
    // time its handler returns.
    const Case cases[] = {
        {"not swallowing", false, false, {"back"}},
        {"swallowing", true, false, {}},
        {"swallowing and leaving the tree as it answers", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = eng::Scene::create();
        auto* below = scene->addChild(std::make_unique<RecordingScreen>());
        struct Overlay : RecordingScreen {
            bool removesItself = false;
            void onKeyReleased(eng::KeyCode key) override {
                // Records first and leaves afterwards, so its own members are not touched once it
                // is out of the tree.
                RecordingScreen::onKeyReleased(key);
                if (removesItself) removeFromParent();
            }
        };
        // A child of the screen below, drawn above it, so asked first.
        auto* overlay = below->addChild(std::make_unique<Overlay>(), 10);
        overlay->setSwallowsKeys(c.swallows);
        overlay->removesItself = c.removesItself;
        m_engine.runScene(std::move(scene));
        m_engine.queueBackKey();
        frames(1);
        EXPECT_EQ(below->events, c.below);
        // Once the overlay has gone, the key reaches the screen again.
        if (c.removesItself) {
            m_engine.queueBackKey();
            frames(1);
            EXPECT_EQ(below->events, std::vector<std::string>{"back"});
        }
    }
}

// Design points count y upwards from the bottom and view points downwards from the top, so y =
// 1000 in a height of 1024 becomes 24 while x is unchanged. Converting back gives the starting
// point.
TEST(TouchLocation, ViewCoordinatesRunFromTheTopLeft) {
    eng::Engine engine;
    const eng::Touch touch(1, {100, 1000});
    EXPECT_EQ(touch.locationInView(), Vec2(100, 24));
    EXPECT_EQ(eng::convertViewToDesign(touch.locationInView()), touch.location());
}

}  // namespace
