#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace eng {

class Texture;

/// A picture on screen, anchored at its centre; its content size is the picture's size.
class ImageNode : public Node {
public:
    ImageNode();
    /// From an asset name through the texture cache. A missing or broken file gives an
    /// empty (0 x 0) node and one warning, never null.
    static std::unique_ptr<ImageNode> create(std::string_view assetName);
    static std::unique_ptr<ImageNode> createWithTexture(std::shared_ptr<Texture> texture);

    /// Swaps the picture (through the texture cache); the node takes the new size.
    void setTexture(std::string_view assetName);
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    /// The asset name of the picture shown ("" for a canvas texture).
    const std::string& textureName() const;

    void setFlippedX(bool f) { m_flipX = f; }
    void setFlippedY(bool f) { m_flipY = f; }
    void setBlendMode(BlendMode b) { m_blend = b; }
    /// Where the node's picture draws in its content rectangle (origin bottom left): the
    /// picture's drawn part, mirrored as the node flips it. Empty when nothing is drawn.
    Rect drawnRect() const;
    /// True when the window point lies on the drawn part of the picture (drawnRect), so its
    /// wholly transparent margins take no touches. A picture that draws nothing (missing, or
    /// wholly clear) leaves every point to the caller's own test.
    bool drawsAt(Vec2 worldPoint) const;

    void draw(Renderer& renderer, const Affine& world) override;

private:
    std::shared_ptr<Texture> m_texture;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendMode m_blend = BlendMode::Alpha;
};

}  // namespace eng
