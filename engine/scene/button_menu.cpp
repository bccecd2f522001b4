/*
 * Turns touches into button presses. The menu's touch listener hit-tests the child buttons when a
 * touch begins and claims the touch only if one is hit. Moves then shift the pressed look to
 * whichever button lies under the finger, and the end of the touch runs a callback only if it
 * lands on the button where it began. A button stacks two image nodes in one box and switches
 * between them by its selected flag. The menu keeps bare pointers to buttons between touch events,
 * although a button may be removed meanwhile.
 */
#include "engine/scene/button_menu.h"

#include <algorithm>

#include "engine/input/touch.h"
#include "engine/render/texture.h"

namespace eng {

// --- image button -----------------------------------------------------------------------

ImageButton::ImageButton() {
    m_anchor = {0.5f, 0.5f};
}

std::unique_ptr<ImageButton> ImageButton::create(const std::string& normalImage,
                                                 const std::string& pressedImage,
                                                 ButtonCallback callback) {
    auto button = std::make_unique<ImageButton>();
    // The pictures fill the button's box from its bottom-left corner.
    auto picture = [](const std::string& name) {
        auto image = ImageNode::create(name);
        image->setAnchorPoint({0.0f, 0.0f});
        return image;
    };
    button->m_normal = button->addChild(picture(normalImage));
    button->m_pressed = button->addChild(picture(pressedImage));
    button->m_pressed->setVisible(false);
    // The normal picture alone sets the box that is hit-tested; a pressed picture of another size
    // does not change it.
    button->setContentSize(button->m_normal->contentSize());
    button->m_callback = std::move(callback);
    return button;
}

void ImageButton::setNormalImage(const std::string& assetName) {
    if (!m_normal) return;
    m_normal->setTexture(assetName);
    setContentSize(m_normal->contentSize());
    setSelected(m_selected);
}

void ImageButton::setPressedImage(const std::string& assetName) {
    if (!m_pressed) return;
    m_pressed->setTexture(assetName);
    // Applied again because the new picture may be empty where the old one was not, or the
    // reverse, which changes which of the two must show.
    setSelected(m_selected);
}

const std::string& ImageButton::normalImageName() const {
    static const std::string none;
    return m_normal ? m_normal->textureName() : none;
}

void ImageButton::setSelected(bool s) {
    m_selected = s;
    if (!m_normal || !m_pressed) return;
    // Without a pressed picture the normal one stays up.
    const bool showPressed = s && !m_pressed->texture()->isEmpty();
    m_pressed->setVisible(showPressed);
    m_normal->setVisible(!showPressed);
}

bool ImageButton::drawsAt(Vec2 worldPoint) const {
    return !m_normal || m_normal->drawsAt(worldPoint);
}

void ImageButton::activate() {
    // A copy: the callback may replace itself or remove the button.
    if (auto callback = m_callback) callback(this);
}

// --- button menu ------------------------------------------------------------------------

ButtonMenu::ButtonMenu() {
    auto listener = std::make_unique<TouchListener>();
    listener->swallowTouches = true;
    listener->pressesOnEnd = true;
    listener->onBegan = [this](Touch& touch) {
        // A touch whose end never came (dispatch was off) leaves no claim behind: a new touch
        // simply takes over.
        if (!isVisible() || !m_enabled) return false;
        // A node's own flag says nothing of a hidden ancestor, which keeps the whole subtree from
        // being drawn.
        for (const Node* p = parent(); p; p = p->parent()) {
            if (!p->isVisible()) return false;
        }
        ImageButton* button = buttonAt(touch.location());
        if (!button) return false;
        m_tracked = button;
        select(button);
        return true;
    };
    listener->onMoved = [this](Touch& touch) { select(buttonAt(touch.location())); };
    listener->onEnded = [this](Touch& touch) {
        ImageButton* under = buttonAt(touch.location());
        ImageButton* tracked = m_tracked;
        select(nullptr);
        m_tracked = nullptr;
        // Starting on A and lifting on B fires neither; sliding back to A before lifting fires A.
        // The tracked pointer is only compared, since that button may be gone, while the one under
        // the finger was just found among the children.
        if (under && under == tracked) under->activate();
    };
    listener->onCancelled = [this](Touch&) {
        select(nullptr);
        m_tracked = nullptr;
    };
    addTouchListener(std::move(listener));
}

std::unique_ptr<ButtonMenu> ButtonMenu::create(std::unique_ptr<ImageButton> button) {
    auto menu = std::make_unique<ButtonMenu>();
    if (button) menu->addButton(std::move(button));
    return menu;
}

ImageButton* ButtonMenu::addButton(std::unique_ptr<ImageButton> button, int zOrder) {
    return addChild(std::move(button), zOrder);
}

ImageButton* ButtonMenu::buttonAt(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const auto& kids = children();
    // Children are kept in drawing order, so going backwards finds the topmost button first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* button = dynamic_cast<ImageButton*>(it->get());
        if (button && button->isVisible() && button->isEnabled() &&
            button->boundingBox().containsPoint(local) && button->drawsAt(worldPoint)) {
            return button;
        }
    }
    return nullptr;
}

bool ButtonMenu::holds(const ImageButton* button) const {
    // Compares addresses without following the pointer, so a button already destroyed can be asked
    // about.
    return button && std::any_of(children().begin(), children().end(),
                                 [button](const auto& child) { return child.get() == button; });
}

void ButtonMenu::select(ImageButton* button) {
    if (button == m_under) return;
    if (holds(m_under)) m_under->setSelected(false);
    m_under = button;
    if (m_under) m_under->setSelected(true);
}

}  // namespace eng
