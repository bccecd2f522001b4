#pragma once

#include "engine/scene/node.h"

namespace eng {

enum class KeyCode { Back, Other };

/// A full-window node: its size is the window size, its position is its bottom-left corner,
/// and it scales and rotates about its centre. Screens derive from it; it can take the
/// back key.
class Layer : public Node {
public:
    Layer();
    static std::unique_ptr<Layer> create();

    /// Base initialisation of a screen; true on success.
    virtual bool init();

    Affine nodeToParentTransform() const override;

    /// Key handling: either switch lets the back key reach onKeyReleased.
    void setKeypadEnabled(bool enabled) { m_keypad = enabled; }
    void setKeyboardEnabled(bool enabled) { m_keyboard = enabled; }
    bool isKeyHandlingEnabled() const { return m_keypad || m_keyboard; }
    /// A layer that swallows keys is the last to hear a key it handles: the layers drawn
    /// under it do not (an overlay that answers the back key itself).
    void setSwallowsKeys(bool swallows) { m_swallowsKeys = swallows; }
    bool swallowsKeys() const { return m_swallowsKeys; }
    /// Called when a key is released while key handling is on.
    virtual void onKeyReleased(KeyCode key);

private:
    bool m_keypad = false;
    bool m_keyboard = false;
    bool m_swallowsKeys = false;
};

/// A layer filled with one colour (alpha 0 draws nothing but still holds children). The
/// colour's alpha is the node's opacity and its RGB the node's colour.
class ColourLayer : public Layer {
public:
    /// A transparent black layer of the window's size.
    ColourLayer();
    static std::unique_ptr<ColourLayer> create(Color4B colour);
    static std::unique_ptr<ColourLayer> create(Color4B colour, float width, float height);

    void draw(Renderer& renderer, const Affine& world) override;
    Color4B colour() const { return {color().r, color().g, color().b, opacity()}; }
};

/// The root of a screen's tree; the engine runs one scene at a time.
class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create();
};

}  // namespace eng
