#include "desktop/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/node.h"
#include "screens/spa/spa_screen.h"

namespace {

using Kind = eng::ReplayCommand::Kind;

constexpr float kWindowWidth = 768.0f;
constexpr float kWindowHeight = 1024.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestIdleSeconds = 3.0;
// Out of four touches, three go to a control when the screen shows any.
constexpr int kAimedOutOfFour = 3;

// The first five are the monkey's from the start; the rest are what children do, drawn only
// when the monkey plays like a child (without, a seed plays as it always has). A kind that
// needs a second finger is left out of the draw while the monkey has one.
enum class Move {
    Tap,
    Drag,
    Wait,
    Back,
    Background,
    Rub,
    HoldAndLift,
    DoublePress,
    LeaveMidStroke,
    GapTap,
    Fingers
};

enum class Player { Anyone, Child };

// How often each kind of event comes, out of the sum of the weights of those played.
struct EventWeight {
    Move kind;
    int weight;
    Player player;
    int fingers;  ///< the fingers the event needs
};

constexpr EventWeight kEvents[] = {
    {Move::Tap, 55, Player::Anyone, 1},          {Move::Drag, 20, Player::Anyone, 1},
    {Move::Wait, 12, Player::Anyone, 1},         {Move::Back, 8, Player::Anyone, 1},
    {Move::Background, 5, Player::Anyone, 1},    {Move::Rub, 6, Player::Child, 1},
    {Move::HoldAndLift, 5, Player::Child, 1},    {Move::DoublePress, 6, Player::Child, 1},
    {Move::LeaveMidStroke, 4, Player::Child, 1}, {Move::GapTap, 6, Player::Child, 1},
    {Move::Fingers, 6, Player::Child, 2},
};

bool played(const EventWeight& event, bool child, int fingers) {
    return (child || event.player == Player::Anyone) && event.fingers <= fingers;
}

// A rub moves the finger by a few units a frame, as a child's hand does, for up to 6 s.
constexpr float kRubUnitsPerFrame[] = {3.0f, 24.0f};
constexpr int kLongestRubFrames = 360;
// How far outside a control a gap tap may land.
constexpr float kGapReach = 30.0f;
// The longest a child waits for the next spa tool once the last one is done.
constexpr double kSpaWaitSeconds = 3.0;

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
             std::vector<ControlBox>& boxes) {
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
        if (isUsable(box) && (pressable || !coversHalfTheWindow(box))) {
            boxes.push_back({box, pressable});
        }
    }
    for (const auto& child : node.children()) collect(*child, world, menu, boxes);
}

bool onAnyControl(const std::vector<ControlBox>& controls, eng::Vec2 point) {
    return std::any_of(controls.begin(), controls.end(),
                       [point](const ControlBox& c) { return c.box.containsPoint(point); });
}

/// Where a child rubs a tool that works on nothing in particular: the princess's face, in the
/// spa screen's own units.
const eng::Rect kSpaFace{260, 520, 250, 310};

bool onWindow(eng::Vec2 point) {
    return point.x >= 0 && point.x <= kWindowWidth && point.y >= 0 && point.y <= kWindowHeight;
}

}  // namespace

std::string replayLines(const std::vector<eng::ReplayCommand>& commands) {
    std::string text;
    char line[128];
    for (const eng::ReplayCommand& c : commands) {
        const char* finger = "";
        char fingerText[8];
        if (c.finger != 0) {
            std::snprintf(fingerText, sizeof fingerText, " %d", c.finger);
            finger = fingerText;
        }
        switch (c.kind) {
            case Kind::Wait:
                std::snprintf(line, sizeof line, "wait %.9g", c.seconds);
                break;
            case Kind::Tap:
                std::snprintf(line, sizeof line, "tap %.9g %.9g%s", c.from.x, c.from.y, finger);
                break;
            case Kind::Down:
                std::snprintf(line, sizeof line, "down %.9g %.9g%s", c.from.x, c.from.y, finger);
                break;
            case Kind::Move:
                std::snprintf(line, sizeof line, "move %.9g %.9g%s", c.from.x, c.from.y, finger);
                break;
            case Kind::Up:
                std::snprintf(line, sizeof line, "up %.9g %.9g%s", c.from.x, c.from.y, finger);
                break;
            case Kind::Drag:
                std::snprintf(line, sizeof line, "drag %.9g %.9g %.9g %.9g %d %.9g", c.from.x,
                              c.from.y, c.to.x, c.to.y, c.steps, c.seconds);
                break;
            case Kind::Back:
                std::snprintf(line, sizeof line, "back");
                break;
            case Kind::Background:
                std::snprintf(line, sizeof line, "background");
                break;
            case Kind::Foreground:
                std::snprintf(line, sizeof line, "foreground");
                break;
            case Kind::Shot:
                std::snprintf(line, sizeof line, "shot %s", c.name.c_str());
                break;
        }
        text += line;
        text += '\n';
    }
    return text;
}

eng::Rect drawnRect(const eng::Node& node) {
    const eng::Size size = node.contentSize();
    const eng::Vec2 a = node.convertToWorldSpace({0, 0});
    const eng::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::vector<ControlBox> controlBoxes(const eng::Node& root) {
    std::vector<ControlBox> boxes;
    collect(root, eng::Affine::identity(), nullptr, boxes);
    return boxes;
}

// The commands of one event, with the finger each touch is made with.
class Monkey::Event {
public:
    void down(eng::Vec2 point, int finger) { touch(Kind::Down, point, finger); }
    void move(eng::Vec2 point, int finger) { touch(Kind::Move, point, finger); }
    void up(eng::Vec2 point, int finger) { touch(Kind::Up, point, finger); }
    void frames(int count) { wait(kFrameSeconds * count); }
    void wait(double seconds) {
        eng::ReplayCommand command;
        command.kind = Kind::Wait;
        command.seconds = seconds;
        m_commands.push_back(command);
    }
    void add(Kind kind) {
        eng::ReplayCommand command;
        command.kind = kind;
        m_commands.push_back(command);
    }
    std::vector<eng::ReplayCommand> take() { return std::move(m_commands); }

private:
    void touch(Kind kind, eng::Vec2 point, int finger) {
        eng::ReplayCommand command;
        command.kind = kind;
        command.from = command.to = point;
        command.finger = finger;
        m_commands.push_back(command);
    }

    std::vector<eng::ReplayCommand> m_commands;
};

Monkey::Monkey(std::uint64_t seed, bool child, int fingers)
    : m_random(seed), m_child(child), m_fingers(std::clamp(fingers, 1, eng::kMaxReplayFingers)) {}

eng::Vec2 Monkey::aim(const std::vector<ControlBox>& controls) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (!controls.empty() && std::uniform_int_distribution<int>(0, 3)(m_random) < kAimedOutOfFour) {
        const eng::Rect& box =
            controls[std::uniform_int_distribution<std::size_t>(0, controls.size() - 1)(m_random)]
                .box;
        // Inside the part of the box that lies on the window.
        const float minX = std::max(box.minX(), 0.0f), maxX = std::min(box.maxX(), kWindowWidth);
        const float minY = std::max(box.minY(), 0.0f), maxY = std::min(box.maxY(), kWindowHeight);
        return {minX + (maxX - minX) * unit(m_random), minY + (maxY - minY) * unit(m_random)};
    }
    return {kWindowWidth * unit(m_random), kWindowHeight * unit(m_random)};
}

eng::Vec2 Monkey::gap(const std::vector<ControlBox>& controls) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    eng::Vec2 point{kWindowWidth * unit(m_random), kWindowHeight * unit(m_random)};
    if (controls.empty()) return point;
    // A few tries around the controls; what lands on one of them is a tap on it after all.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const eng::Rect& box =
            controls[std::uniform_int_distribution<std::size_t>(0, controls.size() - 1)(m_random)]
                .box;
        const float reach = kGapReach * unit(m_random);
        const float x = box.minX() - reach + (box.size.width + 2 * reach) * unit(m_random);
        const float y = box.minY() - reach + (box.size.height + 2 * reach) * unit(m_random);
        // Pushed out of the box through its nearest side.
        const float toLeft = x - box.minX(), toRight = box.maxX() - x;
        const float toBottom = y - box.minY(), toTop = box.maxY() - y;
        const float nearest = std::min({toLeft, toRight, toBottom, toTop});
        eng::Vec2 candidate{x, y};
        if (nearest >= 0) {
            const float out = 1.0f + reach;
            if (nearest == toLeft)
                candidate.x = box.minX() - out;
            else if (nearest == toRight)
                candidate.x = box.maxX() + out;
            else if (nearest == toBottom)
                candidate.y = box.minY() - out;
            else
                candidate.y = box.maxY() + out;
        }
        if (onWindow(candidate) && !onAnyControl(controls, candidate)) return candidate;
        point = candidate;
    }
    return onWindow(point) ? point
                           : eng::Vec2{std::clamp(point.x, 0.0f, kWindowWidth),
                                       std::clamp(point.y, 0.0f, kWindowHeight)};
}

eng::Vec2 Monkey::edge(const std::vector<ControlBox>& controls) {
    if (controls.empty()) return aim(controls);
    const eng::Rect& box =
        controls[std::uniform_int_distribution<std::size_t>(0, controls.size() - 1)(m_random)].box;
    const float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random);
    eng::Vec2 point;
    switch (std::uniform_int_distribution<int>(0, 3)(m_random)) {
        case 0:
            point = {box.minX(), box.minY() + box.size.height * t};
            break;
        case 1:
            point = {box.maxX(), box.minY() + box.size.height * t};
            break;
        case 2:
            point = {box.minX() + box.size.width * t, box.minY()};
            break;
        default:
            point = {box.minX() + box.size.width * t, box.maxY()};
            break;
    }
    return {std::clamp(point.x, 0.0f, kWindowWidth), std::clamp(point.y, 0.0f, kWindowHeight)};
}

int Monkey::stroke(Event& event, eng::Vec2 from, eng::Vec2 to, int finger) {
    const float speed =
        std::uniform_real_distribution<float>(kRubUnitsPerFrame[0], kRubUnitsPerFrame[1])(m_random);
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::clamp(int(length / speed), 1, 60);
    for (int i = 1; i <= steps; ++i) {
        event.move(i == steps ? to : from + (to - from) * (float(i) / float(steps)), finger);
        event.frames(1);
    }
    return steps;
}

std::optional<Monkey::SpaMove> Monkey::playSpa(const eng::Node* scene) {
    using Spa = spa_screen_playarea;
    const Spa* spa = scene && !scene->children().empty()
                         ? dynamic_cast<const Spa*>(scene->children().front().get())
                         : nullptr;
    Event event;
    if (!spa || spa != m_spa.screen) {
        // A new visit, or none: a finger still down from the last one comes up first.
        const bool wasDown = m_spa.down;
        const eng::Vec2 finger = m_spa.finger;
        m_spa = {};
        if (spa) {
            m_spa.screen = spa;
            ++m_spaTally.visits;
        }
        if (wasDown) {
            event.up(finger, 0);
            event.frames(1);
            return SpaMove{event.take()};
        }
        if (!spa) return std::nullopt;
    }
    const int step = spa->tool_needto_use;
    if (step > Spa::kLastStep && !m_spa.ended) {
        m_spa.ended = true;
        ++m_spaTally.ends;
    }
    if (step > Spa::kLastStep && !m_spa.down) return std::nullopt;

    const auto between = [this](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(m_random);
    };
    const auto chance = [this](double p) { return std::bernoulli_distribution(p)(m_random); };
    const auto unit = [this] {
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random);
    };
    // A point in the middle of a box, where a child aims.
    const auto inside = [&unit](const eng::Rect& box) {
        return eng::Vec2{box.minX() + box.size.width * (0.2f + 0.6f * unit()),
                         box.minY() + box.size.height * (0.2f + 0.6f * unit())};
    };
    eng::Engine* engine = eng::Engine::instance();
    const Spa::ToolView tool = spa->toolView(m_spa.down ? m_spa.step : step);
    // What the step works on, in the screen's own units (where the tool in hand stands at the
    // finger's window point): its face node, its items (a spent one keeps a spot), or the
    // face itself for a tool that works on nothing.
    const auto target = [&]() -> eng::Vec2 {
        const std::size_t count = tool.items.size() + (tool.face ? 1 : 0);
        if (count == 0) return inside(kSpaFace);
        const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
        const eng::Node* node = pick < tool.items.size() ? tool.items[pick] : tool.face;
        const eng::Rect box = node->boundingBox();
        if (box.size.width <= 0 || box.size.height <= 0) {
            return node->position() + eng::Vec2{between(-12, 12) * 1.0f, between(-12, 12) * 1.0f};
        }
        return inside(box);
    };
    // The finger's window point that brings the tool's working part over `point`.
    const auto fingerFor = [&](eng::Vec2 point) {
        eng::Vec2 offset{};
        if (tool.workSpot && tool.inHand) {
            const eng::Rect spot = tool.workSpot->boundingBox();
            offset = eng::Vec2{spot.midX(), spot.midY()} - tool.inHand->position();
        }
        const eng::Vec2 finger = point - offset;
        return eng::Vec2{std::clamp(finger.x, 1.0f, kWindowWidth - 1),
                         std::clamp(finger.y, 1.0f, kWindowHeight - 1)};
    };

    if (m_spa.down) {
        const bool inHand = step == m_spa.step && spa->tool_using == m_spa.step;
        if (!m_spa.tookTheTool) {
            m_spa.tookTheTool = true;
            // A touch that took nothing was kept out by a lock, or is dead; unless the step
            // moved on in the frame it came in (a held release heard just before it), and the
            // tool it reached was no longer current.
            if (!inHand && step == m_spa.step) {
                ++(m_spa.inputWasOn ? m_spaTally.deadTouches : m_spaTally.touchesInALock);
            }
        } else if (!inHand && engine && !engine->dispatcher().isEnabled()) {
            // The tool left her finger in a step's pause: that tool is done, and she waits for
            // the next one (a while at most).
            m_spa.finishedStep = m_spa.step;
            m_spa.waitUntil = engine->time() + kSpaWaitSeconds;
        }
        if (!inHand || chance(0.1)) {
            // The tool has left her finger (or was never in it), and she lifts at once; or she
            // lifts before it is done.
            event.frames(between(0, 3));
            event.up(m_spa.finger, 0);
            event.frames(1);
            m_spa.down = false;
            return SpaMove{event.take()};
        }
        if (m_fingers > 1 && chance(0.05)) {
            // Another finger taps the face on the way.
            const eng::Vec2 at = inside(kSpaFace);
            event.down(at, 1);
            event.frames(1);
            event.up(at, 1);
            event.frames(1);
        } else if (chance(0.2)) {
            // The finger rests where it is.
            event.frames(between(6, 60));
        } else {
            for (int frames = 0, length = between(15, 60); frames < length;) {
                const eng::Vec2 to = fingerFor(target());
                frames += stroke(event, m_spa.finger, to, 0);
                m_spa.finger = to;
            }
        }
        return SpaMove{event.take()};
    }

    // The finger is up: she waits while the strip slides or the step's icon is away, looks a
    // moment, and takes the tool up where it is drawn.
    const eng::Rect icon = tool.icon ? drawnRect(*tool.icon) : eng::Rect{};
    const bool onWindow = icon.size.width > 0 && icon.minX() >= 0 && icon.maxX() <= kWindowWidth &&
                          icon.minY() >= 0 && icon.maxY() <= kWindowHeight;
    const bool finished = step == m_spa.finishedStep && engine && engine->time() < m_spa.waitUntil;
    if (finished || !onWindow || spa->tool_strip->numberOfRunningActions() > 0) {
        event.frames(between(6, 30));
        return SpaMove{event.take(), false};
    }
    // Her hand on its way to the tool.
    if (chance(0.5)) event.frames(between(6, 45));
    const eng::Vec2 at = inside(icon);
    m_spa.inputWasOn = !engine || engine->dispatcher().isEnabled();
    // Down, and still a frame or two: whether the tool came shows before she moves it.
    event.down(at, 0);
    event.frames(between(1, 3));
    m_spa.finger = at;
    m_spa.down = true;
    m_spa.step = step;
    m_spa.tookTheTool = false;
    return SpaMove{event.take()};
}

std::vector<eng::ReplayCommand> Monkey::next(const eng::Node* scene) {
    if (m_child) {
        if (auto spa = playSpa(scene)) {
            m_lastWasInput = spa->input;
            return std::move(spa->commands);
        }
    }
    int total = 0;
    for (const EventWeight& event : kEvents) {
        if (played(event, m_child, m_fingers)) total += event.weight;
    }
    int roll = std::uniform_int_distribution<int>(0, total - 1)(m_random);
    Move kind = kEvents[0].kind;
    for (const EventWeight& event : kEvents) {
        if (!played(event, m_child, m_fingers)) continue;
        if (roll < event.weight) {
            kind = event.kind;
            break;
        }
        roll -= event.weight;
    }
    m_lastWasInput = kind != Move::Wait && kind != Move::Background;
    const auto between = [this](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(m_random);
    };
    const auto chance = [this](double p) { return std::bernoulli_distribution(p)(m_random); };
    const std::vector<ControlBox> controls =
        scene && kind != Move::Wait && kind != Move::Background && kind != Move::Back
            ? controlBoxes(*scene)
            : std::vector<ControlBox>();
    // The first finger down on a picture and on its way to another; where it is then.
    const auto downAndStroke = [&](Event& event) {
        const eng::Vec2 from = aim(controls), to = aim(controls);
        event.down(from, 0);
        event.frames(1);
        stroke(event, from, to, 0);
        return to;
    };

    Event event;
    switch (kind) {
        case Move::Tap:
        case Move::Drag: {
            eng::ReplayCommand command;
            command.kind = kind == Move::Tap ? Kind::Tap : Kind::Drag;
            command.from = aim(controls);
            command.to = kind == Move::Drag ? aim(controls) : command.from;
            command.steps = between(2, 12);
            command.seconds = std::uniform_real_distribution<double>(0.1, 0.6)(m_random);
            return {command};  // both end with a frame already
        }
        case Move::Wait:
            event.wait(std::uniform_real_distribution<double>(0.0, kLongestIdleSeconds)(m_random));
            event.frames(1);
            break;
        case Move::Back:
            event.add(Kind::Back);
            event.frames(1);
            break;
        case Move::Background:
            event.add(Kind::Background);
            event.add(Kind::Foreground);
            event.frames(1);
            break;
        case Move::Rub: {
            // Back and forth between the pictures without a pause, never lifting.
            eng::Vec2 at = aim(controls);
            event.down(at, 0);
            event.frames(1);
            for (int frames = 0; frames < kLongestRubFrames && (frames == 0 || chance(0.85));) {
                const eng::Vec2 to = aim(controls);
                frames += stroke(event, at, to, 0);
                at = to;
            }
            event.up(at, 0);
            event.frames(1);
            break;
        }
        case Move::HoldAndLift: {
            // To a picture, then the finger rests there through a pause or a lock.
            const eng::Vec2 to = downAndStroke(event);
            event.frames(between(1, 150));
            event.up(to, 0);
            event.frames(1);
            break;
        }
        case Move::DoublePress: {
            // Both presses land before the game's next frame, or one frame apart.
            const eng::Vec2 at = aim(controls);
            const int apart = between(0, 1);
            event.down(at, 0);
            event.up(at, 0);
            if (apart) event.frames(apart);
            event.down(at, 0);
            event.up(at, 0);
            event.frames(1);
            break;
        }
        case Move::LeaveMidStroke: {
            // Mid-stroke, the back key or (with a second finger) a button; then the first finger
            // goes on and lifts on whatever screen is shown by then.
            const eng::Vec2 to = downAndStroke(event);
            std::vector<ControlBox> buttons;
            for (const ControlBox& control : controls) {
                if (control.button) buttons.push_back(control);
            }
            if (m_fingers > 1 && !buttons.empty() && chance(0.5)) {
                const eng::Vec2 press = aim(buttons);
                event.down(press, 1);
                event.frames(1);
                event.up(press, 1);
            } else {
                event.add(Kind::Back);
            }
            event.frames(1);
            const eng::Vec2 last = aim(controls);
            stroke(event, to, last, 0);
            event.up(last, 0);
            event.frames(1);
            break;
        }
        case Move::GapTap: {
            const eng::Vec2 at = chance(0.5) ? gap(controls) : edge(controls);
            event.down(at, 0);
            event.frames(1);
            event.up(at, 0);
            event.frames(1);
            break;
        }
        case Move::Fingers: {
            // Two to all fingers, down in the same frame or a frame or two apart, each rubbing
            // its own way, lifted one by one in any order.
            const int count = between(2, m_fingers);
            std::vector<eng::Vec2> at(static_cast<std::size_t>(count)), to(at);
            for (int f = 0; f < count; ++f) {
                at[std::size_t(f)] = aim(controls);
                to[std::size_t(f)] = aim(controls);
                event.down(at[std::size_t(f)], f);
                if (chance(0.3)) event.frames(between(1, 2));
            }
            event.frames(1);
            const int steps = between(1, 60);
            for (int i = 1; i <= steps; ++i) {
                const float t = float(i) / float(steps);
                for (int f = 0; f < count; ++f) {
                    const std::size_t k = std::size_t(f);
                    event.move(at[k] + (to[k] - at[k]) * t, f);
                }
                event.frames(1);
            }
            std::vector<int> order(static_cast<std::size_t>(count));
            for (int f = 0; f < count; ++f) order[std::size_t(f)] = f;
            std::shuffle(order.begin(), order.end(), m_random);
            for (const int f : order) {
                event.up(to[std::size_t(f)], f);
                if (chance(0.5)) event.frames(between(1, 20));
            }
            event.frames(1);
            break;
        }
    }
    return event.take();
}
