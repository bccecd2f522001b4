// Walks the states that the screens list (see hit_areas.h): draws each state, finds the pixels
// each control shows, and taps a spread of them through the dispatcher.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "app/screen_registry.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/image_node.h"
#include "engine/storage/key_value_store.h"
#include "hit_areas.h"
#include "screens/common/grown_ups_gate.h"
#include "support/drawn_frame.h"

namespace hit {

std::string item(const char* pattern, int n) {
    std::string name = pattern;
    name.replace(name.find("%d"), 2, std::to_string(n));
    return name;
}

std::vector<Control> panelColumn(const char* thumbnailPattern, const char* wornPattern, int first) {
    std::vector<Control> controls;
    for (int n = first; n < first + 5; ++n) {
        controls.push_back({item(thumbnailPattern, n),
                            {"sound texture_change.mp3", "shows " + item(wornPattern, n)}});
    }
    return controls;
}

std::string stateName(const ::testing::TestParamInfo<State>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

void PrintTo(const State& state, std::ostream* out) {
    *out << state.name;
}

}  // namespace hit

namespace {

using Marks = std::set<std::string>;

/// A pixel of the frame: column, and row from the top.
struct Pixel {
    int x = 0;
    int y = 0;
    bool operator<(const Pixel& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Pixel&) const = default;
};

/// The picture that makes a node a control: an image button's normal picture, or an image
/// node's own unless it is one of a button's pictures. Null for other nodes.
const std::string* pictureOf(const eng::Node* node) {
    if (auto* button = dynamic_cast<const eng::ImageButton*>(node)) {
        return &button->normalImageName();
    }
    auto* image = dynamic_cast<const eng::ImageNode*>(node);
    if (!image) return nullptr;
    if (auto* button = dynamic_cast<const eng::ImageButton*>(node->parent());
        button && (button->normalImage() == image || button->pressedImage() == image)) {
        return nullptr;
    }
    return &image->textureName();
}

void walk(eng::Node* node, const std::function<void(eng::Node*)>& visit) {
    if (!node) return;
    visit(node);
    for (const auto& child : node->children()) walk(child.get(), visit);
}

/// Whether the node and every ancestor are visible.
bool shown(const eng::Node* node) {
    for (; node; node = node->parent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

/// A pictured node as it stood before a tap.
struct Look {
    std::string picture;
    eng::Vec2 centre;
};

/// What can change when a control answers, taken just before the tap.
struct Before {
    std::size_t effects = 0;
    std::size_t hostCalls = 0;
    const eng::Node* screen = nullptr;
    std::set<const eng::Node*> screens;
    std::map<const eng::Node*, Look> looks;
};

/// The global values of the game and its stored setting, as they stood at one moment.
struct GameValues {
    bool music = true;
    std::int32_t outfit[6] = {};
    std::int32_t fullScreenAd = 0;
    std::int32_t languageId = 0;
    int storedLanguage = 0;
};

/// Whether a node that stood at `from` now stands elsewhere. Far outside the window the
/// numbers are too coarse to tell (a node parked there wobbles as it pulses).
bool moved(eng::Vec2 from, eng::Vec2 to) {
    constexpr float kFar = 1.0e5f;
    const bool far =
        std::max({std::abs(from.x), std::abs(from.y), std::abs(to.x), std::abs(to.y)}) > kFar;
    const bool bothFar = far && std::min(std::max(std::abs(from.x), std::abs(from.y)),
                                         std::max(std::abs(to.x), std::abs(to.y))) > kFar;
    return !bothFar && std::hypot(to.x - from.x, to.y - from.y) > 2.0f;
}

/// Whether `seen` holds all of `answer`. An empty answer holds when nothing happens at all:
/// only node marks (animations go on) may be seen, and none that `others` answer with.
bool satisfied(const std::vector<std::string>& answer, const Marks& seen,
               const Marks& others = {}) {
    if (answer.empty()) {
        return std::none_of(seen.begin(), seen.end(), [&](const std::string& mark) {
            return (mark.rfind("moves ", 0) != 0 && mark.rfind("shows ", 0) != 0) ||
                   others.count(mark) != 0;
        });
    }
    return std::all_of(answer.begin(), answer.end(),
                       [&](const std::string& mark) { return seen.count(mark) != 0; });
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) out += (out.empty() ? "" : ", ") + word;
    return out.empty() ? "nothing" : out;
}

/// The pixels a control draws: those that change when it is hidden.
struct DrawnMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> drawn;  ///< row by row, 1 where the control draws
};

/// The spread of a control's pixels that the test taps: the outermost drawn pixel in each of
/// eight directions, and the one nearest the middle of them all. With MIRAVELLE_HIT_STEP=N in
/// the environment, also every drawn pixel on a grid N pixels apart (slow; for laying out art).
std::vector<Pixel> spread(const DrawnMask& mask) {
    constexpr int kDirections = 8;
    float dx[kDirections], dy[kDirections], best[kDirections];
    Pixel outermost[kDirections];
    for (int d = 0; d < kDirections; ++d) {
        const float angle = 2.0f * 3.14159265f * float(d) / kDirections;
        dx[d] = std::cos(angle), dy[d] = std::sin(angle);
        best[d] = -std::numeric_limits<float>::max();
    }
    int x0 = mask.width, x1 = -1, y0 = mask.height, y1 = -1;
    const std::uint8_t* drawn = mask.drawn.data();
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!*drawn++) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            for (int d = 0; d < kDirections; ++d) {
                const float reach = dx[d] * float(x) + dy[d] * float(y);
                if (reach > best[d]) best[d] = reach, outermost[d] = {x, y};
            }
        }
    }
    if (x1 < 0) return {};
    std::set<Pixel> chosen(std::begin(outermost), std::end(outermost));
    // The middle: the drawn pixel nearest the centre of the drawn box.
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    long nearest = std::numeric_limits<long>::max();
    Pixel middle;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
            if (d < nearest &&
                mask.drawn[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)]) {
                nearest = d, middle = {x, y};
            }
        }
    }
    chosen.insert(middle);
    if (const char* step = std::getenv("MIRAVELLE_HIT_STEP"); step && std::atoi(step) > 0) {
        const int every = std::atoi(step);
        for (int y = y0; y <= y1; y += every) {
            for (int x = x0; x <= x1; x += every) {
                if (mask.drawn[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)]) {
                    chosen.insert({x, y});
                }
            }
        }
    }
    return {chosen.begin(), chosen.end()};
}

}  // namespace

/// One state's run: reaching it, finding its controls' pixels, tapping them.
class HitAreas::Run {
public:
    Run(HitAreas& game, const hit::State& state) : m_game(game), m_state(state) {}

    void run();

private:
    void checkAnswersTellApart();
    void reach();
    eng::Node* find(const hit::Control& control);
    DrawnMask drawnBy(eng::Node* node, const Frame& reference);
    eng::Vec2 designPoint(Pixel pixel);
    Before before();
    Marks seenSince(const Before& before);
    std::vector<std::string> answeredBy(const Marks& seen) const;

    GameValues saveValues();
    void restoreValues(const GameValues& values);

    HitAreas& game() { return m_game; }

    HitAreas& m_game;
    const hit::State& m_state;
    GameValues m_values;
    Frame m_reference;
};

GameValues HitAreas::Run::saveValues() {
    GameValues v;
    v.music = is_music_on;
    const std::int32_t outfit[6] = {pass_dress_count,   pass_hair_count,     pass_earing_count,
                                    pass_neckles_count, pass_braclate_count, pass_shoes_count};
    std::copy(std::begin(outfit), std::end(outfit), v.outfit);
    v.fullScreenAd = FullScreen_ad;
    v.languageId = LanguageID;
    v.storedLanguage = game().engine().store().getInteger("set_language", 0);
    return v;
}

void HitAreas::Run::restoreValues(const GameValues& v) {
    is_music_on = v.music;
    std::int32_t* outfit[6] = {&pass_dress_count,   &pass_hair_count,     &pass_earing_count,
                               &pass_neckles_count, &pass_braclate_count, &pass_shoes_count};
    for (int i = 0; i < 6; ++i) *outfit[i] = v.outfit[i];
    FullScreen_ad = v.fullScreenAd;
    LanguageID = v.languageId;
    game().engine().store().setInteger("set_language", v.storedLanguage);
    // The grown-ups' gate counts wrong answers across screens; each tap starts unlocked.
    GrownUpsGate::reset();
}

void HitAreas::Run::reach() {
    restoreValues(m_values);
    game().engine().replaceScene(sceneFor(m_state.start));
    game().frame();
    if (!m_state.route.empty()) game().replay(m_state.route);
}

eng::Node* HitAreas::Run::find(const hit::Control& control) {
    eng::Node* found = nullptr;
    int seen = 0;
    walk(game().scene(), [&](eng::Node* node) {
        const std::string* picture = pictureOf(node);
        if (!found && picture && *picture == control.picture && seen++ == control.index) {
            found = node;
        }
    });
    return found;
}

DrawnMask HitAreas::Run::drawnBy(eng::Node* node, const Frame& reference) {
    std::vector<std::uint8_t> drawn = ::drawnBy(game().engine(), node, reference);
    if (drawn.empty()) return {};
    return {reference.width, reference.height, std::move(drawn)};
}

eng::Vec2 HitAreas::Run::designPoint(Pixel pixel) {
    // The centre of the pixel, in design units with the origin at the bottom left.
    const eng::Size design = m_game.engine().winSize();
    return {(pixel.x + 0.5f) * design.width / float(m_reference.width),
            design.height - (pixel.y + 0.5f) * design.height / float(m_reference.height)};
}

Before HitAreas::Run::before() {
    Before b;
    b.effects = game().audio().effectFiles().size();
    b.hostCalls = game().host().methods().size();
    game().clearLog();
    eng::Scene* scene = game().scene();
    b.screen = scene && !scene->children().empty() ? scene->children().front().get() : nullptr;
    walk(scene, [&](eng::Node* node) {
        if (dynamic_cast<Screen*>(node)) b.screens.insert(node);
        if (const std::string* picture = pictureOf(node)) {
            b.looks[node] = {*picture, GameTest::drawnCentre(node)};
        }
    });
    return b;
}

Marks HitAreas::Run::seenSince(const Before& b) {
    Marks seen;
    const auto effects = game().audio().effectFiles();
    for (std::size_t i = b.effects; i < effects.size(); ++i) seen.insert("sound " + effects[i]);
    const auto methods = game().host().methods();
    for (std::size_t i = b.hostCalls; i < methods.size(); ++i) seen.insert("host " + methods[i]);
    for (const std::string& line : game().logLines()) {
        seen.insert(line.rfind("x= ", 0) == 0 ? std::string("touch") : "log " + line);
    }

    eng::Engine& engine = game().engine();
    eng::Scene* next = engine.pendingScene() ? engine.pendingScene() : engine.runningScene();
    eng::Node* screen =
        next && !next->children().empty() ? next->children().front().get() : nullptr;
    if (screen != b.screen) {
        if (auto* s = dynamic_cast<Screen*>(screen)) {
            seen.insert(std::string("screen ") + s->options().className);
        }
        return seen;
    }
    walk(screen, [&](eng::Node* node) {
        if (auto* s = dynamic_cast<Screen*>(node); s && !b.screens.count(node)) {
            seen.insert(std::string("opens ") + s->options().className);
        }
        const std::string* picture = pictureOf(node);
        auto was = b.looks.find(node);
        if (!picture || was == b.looks.end()) return;
        if (*picture != was->second.picture) seen.insert("shows " + *picture);
        if (moved(was->second.centre, GameTest::drawnCentre(node)))
            seen.insert("moves " + *picture);
    });
    return seen;
}

std::vector<std::string> HitAreas::Run::answeredBy(const Marks& seen) const {
    std::vector<std::string> who;
    Marks answers;
    for (const hit::Control& c : m_state.controls) answers.insert(c.answer.begin(), c.answer.end());
    for (const hit::Control& c : m_state.controls) {
        if (!c.unseen && satisfied(c.answer, seen, answers)) who.push_back(c.picture);
    }
    return who;
}

void HitAreas::Run::checkAnswersTellApart() {
    for (const hit::Control& a : m_state.controls) {
        for (const hit::Control& b : m_state.controls) {
            if (&a == &b || a.answer.empty() || a.unseen || b.unseen) continue;
            const Marks of_b(b.answer.begin(), b.answer.end());
            EXPECT_FALSE(satisfied(a.answer, of_b))
                << m_state.name << ": the answer of " << a.picture << " is part of the answer of "
                << b.picture << "; a tap on " << b.picture << " would count for both";
        }
    }
    for (const hit::Excuse& excuse : m_state.drawnUnder) {
        EXPECT_TRUE(std::any_of(m_state.controls.begin(), m_state.controls.end(),
                                [&](const hit::Control& c) { return c.picture == excuse.picture; }))
            << m_state.name << ": the excuse names " << excuse.picture << ", not a control here";
    }
}

void HitAreas::Run::run() {
    checkAnswersTellApart();
    m_values = saveValues();
    reach();
    m_reference = drawnFrame(game().engine());
    ASSERT_FALSE(m_reference.pixels.empty()) << m_state.name << ": the frame could not be read";

    // Where every control is drawn, found before any tap changes the state.
    std::vector<std::vector<Pixel>> taps;
    for (const hit::Control& control : m_state.controls) {
        eng::Node* node = find(control);
        if (!node || (!shown(node) && !control.unseen)) {
            ADD_FAILURE() << m_state.name << ": no node shows " << control.picture
                          << " once the route has run";
            taps.emplace_back();
            continue;
        }
        taps.push_back(spread(drawnBy(node, m_reference)));
        if (control.unseen) {
            EXPECT_TRUE(taps.back().empty()) << m_state.name << ": " << control.picture
                                             << " should be out of sight but shows pixels";
            taps.back().clear();
            continue;
        }
        EXPECT_FALSE(taps.back().empty())
            << m_state.name << ": " << control.picture << " shows no pixel in the window";
    }

    for (std::size_t c = 0; c < m_state.controls.size(); ++c) {
        const hit::Control& control = m_state.controls[c];
        std::vector<std::string> wrong;
        for (const Pixel& pixel : taps[c]) {
            reach();
            const eng::Vec2 point = designPoint(pixel);
            const Before b = before();
            game().tap(point);
            game().advance(m_state.settleSeconds);
            const Marks seen = seenSince(b);
            const std::vector<std::string> who = answeredBy(seen);
            if (who.size() == 1 && who.front() == control.picture) continue;
            // A backdrop lies under the state's other controls, whose boxes reach past their
            // pictures: where one of them takes the tap instead, nothing is lost.
            if (control.answer.empty() && who.size() == 1) continue;
            std::ostringstream line;
            line << "  (" << point.x << ", " << point.y << ") answered by "
                 << (who.empty() ? std::string("no control") : joined(who))
                 << "; seen: " << joined({seen.begin(), seen.end()});
            wrong.push_back(line.str());
        }
        const bool excused =
            std::any_of(m_state.drawnUnder.begin(), m_state.drawnUnder.end(),
                        [&](const hit::Excuse& e) { return e.picture == control.picture; });
        if (excused) {
            EXPECT_FALSE(wrong.empty()) << m_state.name << ": every tap on " << control.picture
                                        << " answers to it now; drop its excuse";
            continue;
        }
        if (!wrong.empty()) {
            std::string lines;
            for (const auto& w : wrong) lines += "\n" + w;
            ADD_FAILURE() << m_state.name << ": " << wrong.size() << " of " << taps[c].size()
                          << " taps on " << control.picture << " (expecting "
                          << joined(control.answer) << ") went wrong:" << lines;
        }
    }
}

TEST_P(HitAreas, EveryDrawnPixelOfAControlAnswersToItAlone) {
    Boot settings;
    settings.grownUpsGate = GetParam().grownUpsGate;
    boot(settings);
    Run(*this, GetParam()).run();
}
