/*
 * Feeds hand-built SDL events to the engine's touch input and compares what a layer in the running
 * engine receives with a list of expected strings. Small builders make the finger, mouse and key
 * events, and the fixture supplies the view and a recording layer. A frame runs after each event
 * in the two touch tests, so the layer's record grows in the order the events came. Expected
 * positions are in design points with y counted upwards, while SDL counts y downwards.
 */
#include "engine/input/sdl_touch_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/render_view.h"
#include "engine_fixture.h"

namespace {

/// Records each touch with its number, and the back key.
class TouchRecorder : public eng::Layer {
public:
    TouchRecorder() {
        auto listener = std::make_unique<eng::TouchListener>();
        // Returning true takes the touch, so its later moves and its end come to this listener
        // too.
        listener->onBegan = [this](eng::Touch& t) {
            record("began", t);
            return true;
        };
        listener->onMoved = [this](eng::Touch& t) { record("moved", t); };
        listener->onEnded = [this](eng::Touch& t) { record("ended", t); };
        addTouchListener(std::move(listener));
        setKeypadEnabled(true);
    }
    // The key code is dropped, so a test tells which keys count by how many "back" entries appear.
    void onKeyReleased(eng::KeyCode) override { events.push_back("back"); }

    std::vector<std::string> events;

private:
    void record(const char* what, const eng::Touch& t) {
        // The casts cut off fractions, so expected strings hold whole design points.
        events.push_back(std::string(what) + " " + std::to_string(t.id()) + " at " +
                         std::to_string(int(t.location().x)) + "," +
                         std::to_string(int(t.location().y)));
    }
};

// SDL's events as a window or a page hands them over. Fingers are fractions of the window,
// the mouse is in window points; the view is 768 x 1024, so a finger at (0.25, 0.5) is the
// design point (192, 512).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}
// `which` matters as much as the button: SDL_TOUCH_MOUSEID marks a mouse event SDL made from a
// finger, which would otherwise count the same touch twice.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    // A motion ignores `button` and leaves the held-button state unset, so a drag has to be
    // recognised from the press before it.
    if (type == SDL_MOUSEMOTION) {
        event.motion.which = which;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.which = which;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}
SDL_Event keyUp(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    return event;
}

// `events` and `seen` are not paired one to one, since an ignored event leaves no entry: the
// window case has 11 events and 5 entries.
struct TouchCase {
    const char* name;
    int maxFingers;
    std::vector<SDL_Event> events;
    std::vector<std::string> seen;
};

class SdlTouchInputTest : public EngineTest {
protected:
    SdlTouchInputTest() { m_engine.setRenderView(eng::RenderView::createHeadless("touches")); }
    // This initialiser runs before the constructor body, so the recorder is added before the view
    // is set. Ownership passes to `add`, and the pointer kept here owns nothing.
    TouchRecorder* recorder = add(std::make_unique<TouchRecorder>());
};

TEST_F(SdlTouchInputTest, FingersMouseAndKeysBecomeTheGamesTouchesAndBackKey) {
    // In the first case a finger at y 0.25 lands at 0.75 x 1024 = 768, and the mouse at row 24
    // lands at 1024 - 24 = 1000. Finger 11 gets number 0 again because finger 7 has lifted, while
    // 1 and 2 are still held.
    const TouchCase cases[] = {
        {"a page: each finger is a touch of its own, the mouse one more",
         5,
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 9, 0.5f, 0.25f),
          finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONDOWN, 100, 24),
          finger(SDL_FINGERUP, 7, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 11, 0.0f, 1.0f),
          mouse(SDL_MOUSEBUTTONUP, 100, 24), finger(SDL_FINGERUP, 9, 0.5f, 0.5f),
          finger(SDL_FINGERUP, 11, 0.0f, 1.0f)},
         {"began 0 at 192,512", "began 1 at 384,768", "moved 1 at 384,512", "began 2 at 100,1000",
          "ended 0 at 192,512", "began 0 at 0,0", "ended 2 at 100,1000", "ended 1 at 384,512",
          "ended 0 at 0,0"}},
        {"a window: one finger or the mouse at a time, as the game is single-touch",
         1,
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),
          mouse(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERMOTION, 9, 0.5f, 0.25f),
          finger(SDL_FINGERUP, 9, 0.5f, 0.25f), finger(SDL_FINGERUP, 7, 0.25f, 0.25f),
          mouse(SDL_MOUSEBUTTONUP, 10, 10), mouse(SDL_MOUSEBUTTONDOWN, 384, 512),
          finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), mouse(SDL_MOUSEMOTION, 400, 512),
          mouse(SDL_MOUSEBUTTONUP, 400, 512)},
         {"began 0 at 192,512", "ended 0 at 192,768", "began 0 at 384,512", "moved 0 at 400,512",
          "ended 0 at 400,512"}},
        {"mouse events SDL made from a finger, other buttons and other keys are no input",
         5,
         {mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_RIGHT), mouse(SDL_MOUSEMOTION, 60, 60),
          mouse(SDL_MOUSEBUTTONUP, 50, 50, SDL_BUTTON_RIGHT), keyUp(SDLK_a), keyUp(SDLK_ESCAPE),
          keyUp(SDLK_BACKSPACE), keyUp(SDLK_AC_BACK), finger(SDL_FINGERUP, 3, 0.5f, 0.5f)},
         {"back", "back", "back"}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        // A new input for each case starts with no fingers held, so numbering begins at 0 again.
        eng::SdlTouchInput input(m_engine, c.maxFingers);
        for (const SDL_Event& event : c.events) {
            // True is expected even for events that produce no touch, such as a right click or the
            // A key: it does not mean that something was recorded.
            EXPECT_TRUE(input.handle(event));
            frames(1);
        }
        EXPECT_EQ(recorder->events, c.seen);
        // Refused fingers must not be counted: in the window case finger 9 goes down a second time
        // and never lifts, yet nothing is left down.
        EXPECT_EQ(input.touchesDown(), 0);
    }
}

// A window wider than the game shows it in the middle (a view of twice its width in height,
// 200 x 400 pixels at x 300 of 800 x 400): a finger or a press on a bar touches nothing, one
// that begins on the game and strays onto a bar goes on beyond the design rectangle.
TEST_F(SdlTouchInputTest, OnAWindowOfAnotherShapeATouchOnABarReachesNothing) {
    m_engine.setRenderView(eng::RenderView::createHeadless("bars", 800, 400));
    m_engine.renderView()->setViewShape(2.0f);
    eng::SdlTouchInput input(m_engine, 5);
    // Finger 7 starts at pixel 80 and the first press at 299, both on the left bar, so neither
    // becomes a touch even after reaching the game. Finger 9 starts at pixel 400, giving (400 -
    // 300) / 200 x 768 = 384; at 0.75 it is at pixel 600, giving 1152, past the 768 width. The
    // last press, at x 300, is on the game's left edge and counts.
    const std::vector<SDL_Event> events = {
        finger(SDL_FINGERDOWN, 7, 0.1f, 0.5f),     mouse(SDL_MOUSEBUTTONDOWN, 299, 200),
        mouse(SDL_MOUSEMOTION, 350, 200),          mouse(SDL_MOUSEBUTTONUP, 350, 200),
        finger(SDL_FINGERUP, 7, 0.5f, 0.5f),       finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),
        finger(SDL_FINGERMOTION, 9, 0.75f, 0.25f), finger(SDL_FINGERUP, 9, 0.8125f, 0.25f),
        mouse(SDL_MOUSEBUTTONDOWN, 300, 400),      mouse(SDL_MOUSEBUTTONUP, 300, 400),
    };
    for (const SDL_Event& event : events) {
        input.handle(event);
        frames(1);
    }
    const std::vector<std::string> seen = {"began 0 at 384,512", "moved 0 at 1152,768",
                                           "ended 0 at 1344,768", "began 0 at 0,0",
                                           "ended 0 at 0,0"};
    EXPECT_EQ(recorder->events, seen);
    EXPECT_EQ(input.touchesDown(), 0);
}

// False tells the caller that the event was not input, unlike the ignored mouse and key events
// above, which still return true.
TEST_F(SdlTouchInputTest, WindowEventsAreNoInput) {
    eng::SdlTouchInput input(m_engine, 5);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(input.handle(event));
    event.type = SDL_QUIT;
    EXPECT_FALSE(input.handle(event));
}

}  // namespace
