#include "engine/scene/image_node.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

std::shared_ptr<Texture> textureNamed(const std::string& assetName) {
    if (Engine* engine = Engine::instance()) return engine->textures().get(assetName);
    logWarning("picture '%s' asked for before the engine exists; showing nothing",
               assetName.c_str());
    return Texture::empty(assetName);
}

}  // namespace

ImageNode::ImageNode() : m_texture(Texture::empty()) {
    m_anchor = {0.5f, 0.5f};
}

std::unique_ptr<ImageNode> ImageNode::create(const std::string& assetName) {
    auto node = std::make_unique<ImageNode>();
    node->setTexture(assetName);
    return node;
}

std::unique_ptr<ImageNode> ImageNode::createWithTexture(std::shared_ptr<Texture> texture) {
    auto node = std::make_unique<ImageNode>();
    node->setTexture(std::move(texture));
    return node;
}

void ImageNode::setTexture(const std::string& assetName) {
    setTexture(textureNamed(assetName));
}

void ImageNode::setTexture(std::shared_ptr<Texture> texture) {
    m_texture = texture ? std::move(texture) : Texture::empty();
    m_contentSize = m_texture->size();
}

const std::string& ImageNode::textureName() const {
    return m_texture->name();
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
