/*
 * Flips y between bottom-left and top-left origins using the engine's window height, or 1024 when
 * there is no engine; x stays unchanged.
 */
#include "engine/input/touch.h"

#include "engine/core/engine.h"

namespace eng {

namespace {

float windowHeight() {
    Engine* engine = Engine::instance();
    return engine ? engine->winSize().height : 1024.0f;
}

}  // namespace

Vec2 Touch::locationInView() const {
    return {m_location.x, windowHeight() - m_location.y};
}

Vec2 convertViewToDesign(Vec2 viewPoint) {
    return {viewPoint.x, windowHeight() - viewPoint.y};
}

}  // namespace eng
