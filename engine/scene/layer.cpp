/*
 * Gives layers and scenes the window's size as their content size, and makes a layer scale and
 * turn about its centre while its position stays the bottom-left corner. The layer factories run
 * init() after construction and hand ownership to the caller. A colour layer keeps its fill in the
 * node's own colour and opacity, from which draw() builds its quad.
 */
#include "engine/scene/layer.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

// With no engine instance, the fixed size stands in.
Size windowSize() {
    Engine* engine = Engine::instance();
    return engine ? engine->winSize() : Size{768.0f, 1024.0f};
}

}  // namespace

Layer::Layer() {
    m_contentSize = windowSize();
}

std::unique_ptr<Layer> Layer::create() {
    auto layer = std::make_unique<Layer>();
    layer->init();
    return layer;
}

bool Layer::init() {
    return true;
}

Affine Layer::nodeToParentTransform() const {
    // The position is the bottom-left corner, but scale and rotation act about the centre,
    // so a squeezed screen stays centred in the window.
    const float halfW = m_contentSize.width * 0.5f;
    const float halfH = m_contentSize.height * 0.5f;
    // Applied right to left: at position (0, 0) and scale 0.5, the corner (0, 0) of a 100 x 200
    // layer goes to (-50, -100), (-25, -50), then (25, 50).
    return Affine::translation(m_position.x + halfW, m_position.y + halfH) *
           Affine::rotationClockwise(rotation()) * Affine::scaling(scaleX(), scaleY()) *
           Affine::translation(-halfW, -halfH);
}

void Layer::onKeyReleased(KeyCode) {}

ColourLayer::ColourLayer() {
    setColor({0, 0, 0});
    setOpacity(0);
}

std::unique_ptr<ColourLayer> ColourLayer::create(Color4B colour) {
    const Size size = windowSize();
    return create(colour, size.width, size.height);
}

std::unique_ptr<ColourLayer> ColourLayer::create(Color4B colour, float width, float height) {
    auto layer = std::make_unique<ColourLayer>();
    layer->init();
    layer->setContentSize({width, height});
    layer->setColor({colour.r, colour.g, colour.b});
    layer->setOpacity(colour.a);
    return layer;
}

void ColourLayer::draw(Renderer& renderer, const Affine& world) {
    // Skips only this layer's own quad; visit() still goes on to the children.
    if (opacity() == 0 || m_contentSize.width <= 0.0f || m_contentSize.height <= 0.0f) return;
    QuadCommand quad;
    quad.world = world;
    quad.size = m_contentSize;
    quad.color = colour();
    renderer.drawQuad(quad);
}

Scene::Scene() {
    m_contentSize = windowSize();
}

std::unique_ptr<Scene> Scene::create() {
    return std::make_unique<Scene>();
}

}  // namespace eng
