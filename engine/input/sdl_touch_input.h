#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;

namespace eng {

class Engine;

/// Turns SDL's mouse, finger and key events into the engine's touches and back key, as a phone
/// host forwards its touches: the left mouse button is a finger, each finger is a touch of its
/// own (up to `maxFingers` at once; more are ignored until one lifts), and Esc, Backspace and
/// the Android back key are the back key. SDL's mouse events made up from a finger are dropped,
/// as the finger already carries that touch. Points map through the render view; a touch that
/// begins on a bar beside the view is no touch at all, while one that began on the view and
/// strays onto a bar goes on, beyond the design rectangle.
class SdlTouchInput {
public:
    SdlTouchInput(Engine& engine, int maxFingers);

    /// Queues what `event` means for the game; false when it is no input event at all.
    bool handle(const SDL_Event& event);
    /// Fingers and the mouse button down now.
    int touchesDown() const;

private:
    struct Finger {
        std::int64_t sdlId = 0;
        int touchId = 0;
    };
    int freeTouchId() const;

    Engine& m_engine;
    int m_maxFingers;
    std::vector<Finger> m_fingers;
    int m_mouseTouchId = -1;  ///< the touch the left button makes while down, else -1
};

}  // namespace eng
