/*
 * Turns SDL mouse, finger and key events into the engine's queued touches and back key presses. A
 * press is given a touch id on its way down, and that id is looked up again for its moves and its
 * end, so a press refused at the start stays silent throughout. The mouse and the fingers share
 * one range of ids and one limit on simultaneous touches. Positions pass through the render view,
 * which converts them to design units before they are queued.
 */
#include "engine/input/sdl_touch_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/render_view.h"

namespace eng {
namespace {

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

// Finger positions are fractions of the window, which the view turns into window points.
Vec2 fingerWindowPoint(const RenderView& view, const SDL_TouchFingerEvent& finger) {
    // The view's pixel size stands in when there is no window. With one, its own size is used,
    // which can differ from the pixel size on a high-density display: x = 0.5 in a window 800 wide
    // gives 400.
    int width = view.pixelWidth(), height = view.pixelHeight();
    if (view.window()) SDL_GetWindowSize(view.window(), &width, &height);
    return {finger.x * float(width), finger.y * float(height)};
}

Vec2 fingerPoint(const RenderView& view, const SDL_TouchFingerEvent& finger) {
    const Vec2 at = fingerWindowPoint(view, finger);
    return view.pixelToDesign(at.x, at.y);
}

}  // namespace

// A limit of zero or less becomes 1, so a single touch can still get through.
SdlTouchInput::SdlTouchInput(Engine& engine, int maxFingers)
    : m_engine(engine), m_maxFingers(std::max(1, maxFingers)) {}

int SdlTouchInput::touchesDown() const {
    return int(m_fingers.size()) + (m_mouseTouchId >= 0 ? 1 : 0);
}

// With ids 0 and 2 held this returns 1. The caller must store the id before asking again, or two
// touches would share it.
int SdlTouchInput::freeTouchId() const {
    // The lowest number no finger and not the mouse holds, so one touch alone is always 0.
    for (int id = 0;; ++id) {
        const bool used =
            id == m_mouseTouchId || std::any_of(m_fingers.begin(), m_fingers.end(),
                                                [id](const Finger& f) { return f.touchId == id; });
        if (!used) return id;
    }
}

// True means the event is of a kind handled here, even when it is ignored.
bool SdlTouchInput::handle(const SDL_Event& event) {
    RenderView* view = m_engine.renderView();
    const auto fingerOf = [this](SDL_FingerID id) {
        return std::find_if(m_fingers.begin(), m_fingers.end(),
                            [id](const Finger& f) { return f.sdlId == std::int64_t(id); });
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a finger as a mouse with this id; skipping those keeps one
            // finger from becoming two touches.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                m_mouseTouchId >= 0 || touchesDown() >= m_maxFingers || !view) {
                return true;
            }
            // A press on a bar beside the game touches nothing.
            if (!view->inView(float(event.button.x), float(event.button.y))) return true;
            m_mouseTouchId = freeTouchId();
            m_engine.queueTouchBegan(
                m_mouseTouchId, view->pixelToDesign(float(event.button.x), float(event.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            // Movement without a held press is hovering and queues nothing.
            if (event.motion.which == SDL_TOUCH_MOUSEID || m_mouseTouchId < 0 || !view) return true;
            m_engine.queueTouchMoved(
                m_mouseTouchId, view->pixelToDesign(float(event.motion.x), float(event.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                m_mouseTouchId < 0 || !view) {
                return true;
            }
            m_engine.queueTouchEnded(
                m_mouseTouchId, view->pixelToDesign(float(event.button.x), float(event.button.y)));
            m_mouseTouchId = -1;
            return true;
        case SDL_FINGERDOWN: {
            if (!view || touchesDown() >= m_maxFingers) return true;
            // A second down for a finger already held would give it two ids.
            if (fingerOf(event.tfinger.fingerId) != m_fingers.end()) return true;
            const Vec2 at = fingerWindowPoint(*view, event.tfinger);
            if (!view->inView(at.x, at.y)) return true;
            const Finger finger{std::int64_t(event.tfinger.fingerId), freeTouchId()};
            m_fingers.push_back(finger);
            m_engine.queueTouchBegan(finger.touchId, fingerPoint(*view, event.tfinger));
            return true;
        }
        case SDL_FINGERMOTION: {
            const auto found = fingerOf(event.tfinger.fingerId);
            if (found == m_fingers.end() || !view) return true;
            // The bounds are checked at the press alone, so a drag may continue outside the view.
            m_engine.queueTouchMoved(found->touchId, fingerPoint(*view, event.tfinger));
            return true;
        }
        case SDL_FINGERUP: {
            const auto found = fingerOf(event.tfinger.fingerId);
            if (found == m_fingers.end() || !view) return true;
            // Copied first, because the erase invalidates the iterator.
            const int touchId = found->touchId;
            m_fingers.erase(found);
            m_engine.queueTouchEnded(touchId, fingerPoint(*view, event.tfinger));
            return true;
        }
        case SDL_KEYUP:
            // Acting on release gives one back per press, however often the held key repeats.
            if (isBackKey(event.key.keysym.sym)) m_engine.queueBackKey();
            return true;
        case SDL_KEYDOWN:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}

}  // namespace eng
