#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/image_node.h"

namespace eng {

class ImageButton;

/// A press callback: gets the pressed button as sender.
using ButtonCallback = std::function<void(ImageButton* sender)>;

/// A button with a normal and a pressed picture, anchored at its centre. It reacts only
/// inside a button menu.
class ImageButton : public Node {
public:
    ImageButton();
    static std::unique_ptr<ImageButton> create(const std::string& normalImage,
                                               const std::string& pressedImage,
                                               ButtonCallback callback);

    void setNormalImage(const std::string& assetName);
    void setPressedImage(const std::string& assetName);
    /// The asset name of the normal picture.
    const std::string& normalImageName() const;
    ImageNode* normalImage() const { return m_normal; }
    ImageNode* pressedImage() const { return m_pressed; }

    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    /// Shows the pressed picture while a touch rests on the button.
    void setSelected(bool s);
    bool isSelected() const { return m_selected; }
    /// True when the window point lies on the part of the normal picture that is drawn: its
    /// wholly transparent margins take no touches. A picture that draws nothing (missing, or
    /// wholly clear) leaves every point to the button's box.
    bool drawsAt(Vec2 worldPoint) const;
    /// Calls the callback with this button (the menu calls it on release).
    void activate();
    void setCallback(ButtonCallback cb) { m_callback = std::move(cb); }

private:
    ImageNode* m_normal = nullptr;
    ImageNode* m_pressed = nullptr;
    ButtonCallback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

/// Holds image buttons and claims the touches that hit them. A touch that begins on a
/// visible, enabled button of a visible, enabled menu whose ancestors are all visible is
/// claimed and swallowed; the button fires when the touch ends on it.
class ButtonMenu : public Node {
public:
    ButtonMenu();
    /// A menu holding `button` (may be null) at the menu's origin.
    static std::unique_ptr<ButtonMenu> create(std::unique_ptr<ImageButton> button = nullptr);

    ImageButton* addButton(std::unique_ptr<ImageButton> button, int zOrder = 0);
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }

private:
    ImageButton* buttonAt(Vec2 worldPoint) const;
    /// True when `button` is still one of this menu's children (it may have gone mid-touch).
    bool holds(const ImageButton* button) const;
    void select(ImageButton* button);
    bool m_enabled = true;
    /// The button the touch began on, and the one under the finger now.
    ImageButton* m_tracked = nullptr;
    ImageButton* m_under = nullptr;
};

}  // namespace eng
