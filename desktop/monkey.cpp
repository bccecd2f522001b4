#include "desktop/monkey.h"

#include <algorithm>

#include "engine/scene/button_menu.h"
#include "engine/scene/node.h"

namespace {

using Kind = eng::ReplayCommand::Kind;

constexpr float kWindowWidth = 768.0f;
constexpr float kWindowHeight = 1024.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestIdleSeconds = 3.0;
// Out of four touches, three go to a control when the screen shows any.
constexpr int kAimedOutOfFour = 3;

// How often each kind of event comes, out of the sum of the weights.
struct EventWeight {
    Kind kind;
    int weight;
};

constexpr EventWeight kEvents[] = {
    {Kind::Tap, 55}, {Kind::Drag, 20}, {Kind::Wait, 12}, {Kind::Back, 8}, {Kind::Background, 5},
};

constexpr int totalWeight() {
    int total = 0;
    for (const EventWeight& event : kEvents) total += event.weight;
    return total;
}

eng::Rect worldBox(const eng::Node& node, const eng::Affine& world) {
    const eng::Size size = node.contentSize();
    return world.applyToRect(eng::Rect(0, 0, size.width, size.height));
}

bool coversHalfTheWindow(const eng::Rect& box) {
    return box.size.width * box.size.height >= kWindowWidth * kWindowHeight * 0.5f;
}

bool isUsable(const eng::Rect& box) {
    return box.size.width > 0 && box.size.height > 0 && box.maxX() >= 0 &&
           box.minX() <= kWindowWidth && box.maxY() >= 0 && box.minY() <= kWindowHeight;
}

// Walks the visible part of the tree; `menu` is the enabled menu the node is in, if any.
void collect(const eng::Node& node, const eng::Affine& parentWorld, const eng::ButtonMenu* menu,
             std::vector<eng::Rect>& boxes) {
    if (!node.isVisible()) return;
    const eng::Affine world = parentWorld * node.nodeToParentTransform();
    if (const auto* ownMenu = dynamic_cast<const eng::ButtonMenu*>(&node)) {
        if (!ownMenu->isEnabled()) return;
        menu = ownMenu;
    }
    const auto* button = dynamic_cast<const eng::ImageButton*>(&node);
    const bool pressable = button && menu && button->isEnabled();
    // The screens answer touches on their pictures through their own listener.
    const bool picture = dynamic_cast<const eng::ImageNode*>(&node) != nullptr;
    if (pressable || picture || !node.touchListeners().empty()) {
        const eng::Rect box = worldBox(node, world);
        if (isUsable(box) && (pressable || !coversHalfTheWindow(box))) boxes.push_back(box);
    }
    for (const auto& child : node.children()) collect(*child, world, menu, boxes);
}

}  // namespace

std::vector<eng::Rect> controlBoxes(const eng::Node& root) {
    std::vector<eng::Rect> boxes;
    collect(root, eng::Affine::identity(), nullptr, boxes);
    return boxes;
}

eng::Vec2 Monkey::aim(const std::vector<eng::Rect>& controls) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (!controls.empty() && std::uniform_int_distribution<int>(0, 3)(m_random) < kAimedOutOfFour) {
        const auto& box =
            controls[std::uniform_int_distribution<std::size_t>(0, controls.size() - 1)(m_random)];
        // Inside the part of the box that lies on the window.
        const float minX = std::max(box.minX(), 0.0f), maxX = std::min(box.maxX(), kWindowWidth);
        const float minY = std::max(box.minY(), 0.0f), maxY = std::min(box.maxY(), kWindowHeight);
        return {minX + (maxX - minX) * unit(m_random), minY + (maxY - minY) * unit(m_random)};
    }
    return {kWindowWidth * unit(m_random), kWindowHeight * unit(m_random)};
}

std::vector<eng::ReplayCommand> Monkey::next(const eng::Node* scene) {
    int roll = std::uniform_int_distribution<int>(0, totalWeight() - 1)(m_random);
    Kind kind = kEvents[0].kind;
    for (const EventWeight& event : kEvents) {
        if (roll < event.weight) {
            kind = event.kind;
            break;
        }
        roll -= event.weight;
    }
    m_lastWasInput = kind == Kind::Tap || kind == Kind::Drag || kind == Kind::Back;

    eng::ReplayCommand command;
    command.kind = kind;
    eng::ReplayCommand oneFrame;
    oneFrame.kind = Kind::Wait;
    oneFrame.seconds = kFrameSeconds;
    switch (kind) {
        case Kind::Tap:
        case Kind::Drag: {
            const std::vector<eng::Rect> controls =
                scene ? controlBoxes(*scene) : std::vector<eng::Rect>();
            command.from = aim(controls);
            command.to = kind == Kind::Drag ? aim(controls) : command.from;
            command.steps = std::uniform_int_distribution<int>(2, 12)(m_random);
            command.seconds = std::uniform_real_distribution<double>(0.1, 0.6)(m_random);
            return {command};  // both end with a frame already
        }
        case Kind::Wait:
            command.seconds =
                std::uniform_real_distribution<double>(0.0, kLongestIdleSeconds)(m_random);
            return {command, oneFrame};
        case Kind::Background: {
            eng::ReplayCommand foreground;
            foreground.kind = Kind::Foreground;
            return {command, foreground, oneFrame};
        }
        default:
            return {command, oneFrame};
    }
}
