/*
 * Shows a texture as a node and answers which part of it is drawn. Both ways of setting a picture
 * end in the shared-pointer setter, which also resizes the node to the texture. Hit tests and
 * drawing then work from that texture, the content size and the flip flags.
 */
#include "engine/scene/image_node.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

std::shared_ptr<Texture> textureNamed(std::string_view assetName) {
    if (Engine* engine = Engine::instance()) return engine->textures().get(assetName);
    logWarning("picture '%.*s' asked for before the engine exists; showing nothing",
               int(assetName.size()), assetName.data());
    return Texture::empty(std::string(assetName));
}

}  // namespace

ImageNode::ImageNode() : m_texture(Texture::empty()) {
    m_anchor = {0.5f, 0.5f};
}

std::unique_ptr<ImageNode> ImageNode::create(std::string_view assetName) {
    auto node = std::make_unique<ImageNode>();
    node->setTexture(assetName);
    return node;
}

std::unique_ptr<ImageNode> ImageNode::createWithTexture(std::shared_ptr<Texture> texture) {
    auto node = std::make_unique<ImageNode>();
    node->setTexture(std::move(texture));
    return node;
}

void ImageNode::setTexture(std::string_view assetName) {
    setTexture(textureNamed(assetName));
}

void ImageNode::setTexture(std::shared_ptr<Texture> texture) {
    // Null is replaced by the empty texture, so the other methods can use m_texture without a null
    // check.
    m_texture = texture ? std::move(texture) : Texture::empty();
    m_contentSize = m_texture->size();
}

const std::string& ImageNode::textureName() const {
    return m_texture->name();
}

Rect ImageNode::drawnRect() const {
    const Rect& drawn = m_texture->drawnRect();
    // Returning here also keeps an empty picture's pixel size out of the divisions below.
    if (m_texture->isEmpty()) return drawn;
    // The whole picture is drawn over the content rectangle, flipped as asked.
    const float sx = m_contentSize.width / float(m_texture->pixelWidth());
    const float sy = m_contentSize.height / float(m_texture->pixelHeight());
    Rect placed(drawn.minX() * sx, drawn.minY() * sy, drawn.size.width * sx,
                drawn.size.height * sy);
    // Mirrors within the content width: a part from 5 to 35 in a width of 50 moves to start at 50
    // - 35 = 15 and keeps its width of 30.
    if (m_flipX) placed.origin.x = m_contentSize.width - placed.maxX();
    if (m_flipY) placed.origin.y = m_contentSize.height - placed.maxY();
    return placed;
}

bool ImageNode::drawsAt(Vec2 worldPoint) const {
    const Rect drawn = drawnRect();
    if (drawn.size.width <= 0 || drawn.size.height <= 0) return true;
    // The point goes back through the transforms of the node and its ancestors, so the test holds
    // for rotated or scaled pictures.
    return drawn.containsPoint(convertToNodeSpace(worldPoint));
}

void ImageNode::draw(Renderer& renderer, const Affine& world) {
    if (m_texture->isEmpty() || opacity() == 0) return;
    QuadCommand quad;
    quad.texture = m_texture.get();
    quad.world = world;
    quad.size = m_contentSize;
    quad.color = {color().r, color().g, color().b, opacity()};
    quad.flipX = m_flipX;
    quad.flipY = m_flipY;
    quad.blend = m_blend;
    renderer.drawQuad(quad);
}

}  // namespace eng
