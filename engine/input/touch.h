#pragma once

#include <functional>
#include <memory>

#include "engine/math/geometry.h"

namespace eng {

/// One finger on the screen. Locations are design units, origin bottom left.
class Touch {
public:
    Touch(int id, Vec2 location) : m_id(id), m_location(location) {}

    int id() const { return m_id; }
    /// Where the finger is, in design units (window coordinates).
    Vec2 location() const { return m_location; }
    /// Where the finger is in view coordinates: design units with the origin at the top left.
    Vec2 locationInView() const;
    void moveTo(Vec2 location) { m_location = location; }

private:
    int m_id;
    Vec2 m_location;
};

/// Converts a view point (origin top left) into design units (origin bottom left).
Vec2 convertViewToDesign(Vec2 viewPoint);

/// A single-touch listener. A began handler that returns true claims the touch and gets its
/// moves and its end; with `swallowTouches` a claimed touch reaches no lower listener.
class TouchListener {
public:
    TouchListener() = default;
    TouchListener(const TouchListener&) = delete;
    TouchListener& operator=(const TouchListener&) = delete;

    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallowTouches = false;
    bool enabled = true;
    /// The touch's end is a press (a button menu's). A touch that ends while dispatch is off
    /// reaches its takers once dispatch is back, as its end; but a press is what an input lock
    /// keeps out, so such a listener hears a cancel then.
    bool pressesOnEnd = false;

    /// Expires when the listener is destroyed or retired, so a claim on a touch never dangles.
    std::weak_ptr<const bool> watch() const { return m_alive; }
    /// Expires the watch at once (the owning node lets go of the listener).
    void retire() { m_alive.reset(); }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace eng
