#include "screens/common/grown_ups_gate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/host_settings.h"
#include "bridge/AdmobHelper.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/storage/key_value_store.h"
#include "screens/common/game_language.h"
#include "tools/make_assets/number_words.h"

namespace {

/// What each request sends, in its order: the game's own log line (or none), then the host.
struct Request {
    OutsideRequest request;
    const char* name;
    const char* logLine;
    void (*send)();
};
constexpr Request kRequests[] = {
    {OutsideRequest::RateUs, "rateUs", "RATE US", &AdmobHelper::rateUs},
    {OutsideRequest::ShareApp, "shareApp", nullptr, &AdmobHelper::shareApp},
    {OutsideRequest::MoreGames, "moreGames", "More_games", &AdmobHelper::moreGames},
    {OutsideRequest::ShareFb, "ShareFb", nullptr, &AdmobHelper::ShareFb},
    {OutsideRequest::ShareTwitter, "shareTwitter", nullptr, &AdmobHelper::shareTwitter},
};

const Request& rowOf(OutsideRequest request) {
    for (const Request& row : kRequests) {
        if (row.request == request) return row;
    }
    return kRequests[0];
}

void send(OutsideRequest request) {
    const Request& row = rowOf(request);
    if (row.logLine) eng::log("%s", row.logLine);
    row.send();
}

/// What outlives one gate: a child must not reset the lock by closing the gate or leaving
/// the screen, nor (through the settings file) by ending the game.
struct GateState {
    int wrongInARow = 0;
    double lockedUntil = -1.0;  ///< engine time
    /// The seconds the settings file holds under kLockKey, as this run last wrote or read them.
    int storedLockSeconds = 0;
    GrownUpsGate::Tally tally;
};
GateState g_state;

double now() {
    return eng::Engine::get().time();
}

/// Keeps `seconds` of lock in the settings file, unless it holds them already. A save that
/// fails says why in its own line and is tried again at the next change.
void storeLock(int seconds) {
    if (seconds == g_state.storedLockSeconds) return;
    eng::KeyValueStore& store = eng::Engine::get().store();
    store.setInteger(GrownUpsGate::kLockKey, seconds);
    if (store.flush()) g_state.storedLockSeconds = seconds;
}

/// The lock's time left as the settings file keeps it: whole seconds, rounded up, so that a
/// restart never shortens it.
int wholeSecondsLeft() {
    return static_cast<int>(std::ceil(GrownUpsGate::lockedSeconds()));
}

constexpr const char* kDimPicture = "black_bg.png";
constexpr const char* kPanelPicture = "Gate_popup.png";
constexpr const char* kClosePicture = "PopUp_Close.png";
constexpr const char* kOpenSound = "grown_ups_gate.mp3";
constexpr const char* kKeySound = "click.mp3";

// Where things stand, in window units (the gate undoes its screen's squeeze).
constexpr eng::Vec2 kCentre{384, 512};
constexpr float kWordsY = 770.0f;
constexpr float kWordSpacing = 154.0f;
constexpr eng::Vec2 kTopLeftKey{214, 600};
constexpr float kKeySpacing = 170.0f;
constexpr eng::Vec2 kClosePosition{668, 896};
constexpr float kClosePulse[] = {1.0f, 0.9f};
constexpr float kClosePulseSeconds = 1.0f;
/// A word already tapped fades, so the grown-up sees how far the answer has come.
constexpr std::uint8_t kAnsweredOpacity = 90;
// The locked gate: the padlock in the middle of the popup, the beads round it from the top,
// clockwise, the last one going first.
constexpr eng::Vec2 kPadlockPosition{384, 500};
constexpr float kBeadRingRadius = 215.0f;
/// A second gone leaves a faint bead, so the ring shows how much of it is left.
constexpr std::uint8_t kSpentBeadOpacity = 45;

/// The screen that `node` lies in: the one whose parent is the scene (or the tree's top).
eng::Node& topScreen(eng::Node& node) {
    eng::Node* top = &node;
    while (top->parent() && !dynamic_cast<eng::Scene*>(top->parent())) top = top->parent();
    return *top;
}

}  // namespace

const char* outsideRequestName(OutsideRequest request) {
    return rowOf(request).name;
}

void askTheHost(eng::Node& from, OutsideRequest request) {
    if (!hostSettings().grownUpsGate) {
        send(request);
        return;
    }
    const char* name = outsideRequestName(request);
    const double left = GrownUpsGate::lockedSeconds();
    if (left > 0.0) {
        ++g_state.tally.refusedWhileLocked;
        eng::log("grown-ups' gate is locked for another %.0f s: %s is not sent", std::ceil(left),
                 name);
    } else {
        storeLock(0);  // a lock that ran out since it was last kept
    }
    // Locked, it opens as the padlock and the seconds left (build sees the lock).
    auto gate = GrownUpsGate::create();
    if (!gate) {
        // The gate stands for the child's safety: without it nothing goes out.
        eng::logWarning("the grown-ups' gate could not be built: %s is not sent", name);
        return;
    }
    gate->m_request = request;
    eng::Node& screen = topScreen(from);
    // Drawn at the window's own scale, whatever squeeze the screen is under, so the pad keeps
    // its shape on every screen.
    if (screen.scaleX() != 0.0f && screen.scaleY() != 0.0f) {
        gate->setScale(1.0f / screen.scaleX(), 1.0f / screen.scaleY());
    }
    // The fingers on the screen are the gate's from now on: a button held under it lets go
    // and nothing a finger rests on answers when it lifts (a share held while rate is tapped
    // would open a second gate over this one).
    auto& engine = eng::Engine::get();
    engine.dispatcher().cancelTouches(engine.runningScene());
    auto* shown = screen.addChild(std::move(gate), GrownUpsGate::kZOrder);
    if (shown->isLocked()) return;
    ++g_state.tally.openings;
    eng::log("grown-ups' gate opens before %s", name);
    shown->playSound(kOpenSound);
}

GrownUpsGate::Tally GrownUpsGate::tally() {
    return g_state.tally;
}

void GrownUpsGate::reset() {
    g_state = GateState{};
}

double GrownUpsGate::lockedSeconds() {
    auto* engine = eng::Engine::instance();
    if (!engine || g_state.lockedUntil < 0.0) return 0.0;
    const double left = g_state.lockedUntil - engine->time();
    return left > 0.0 ? left : 0.0;
}

void GrownUpsGate::resumeLock() {
    if (!hostSettings().grownUpsGate) return;
    const int stored = eng::Engine::get().store().getInteger(kLockKey, 0);
    // Written by hand, or by a version with a longer lock: never more than a whole lock.
    const int seconds = std::clamp(stored, 0, kBeads);
    if (seconds != stored) {
        eng::log("grown-ups' gate: %s=%d is not a lock of 0 to %d s; taking %d s", kLockKey, stored,
                 kBeads, seconds);
    }
    g_state.storedLockSeconds = stored;
    if (seconds == 0) return;
    g_state.lockedUntil = now() + seconds;
    eng::log("grown-ups' gate stays locked for another %d s, as the last game left it", seconds);
}

void GrownUpsGate::keepLock() {
    if (hostSettings().grownUpsGate) storeLock(wholeSecondsLeft());
}

std::string GrownUpsGate::wordPicture(int language, int digit) {
    if (language < 1 || language > int(number_words::kLanguages.size()) || digit < 1 ||
        digit > number_words::kNumbers) {
        return {};
    }
    const auto& row = number_words::kLanguages[std::size_t(language - 1)];
    return "Gate_Word_" + std::string(row.code) + "_" +
           std::string(number_words::kDigitNames[std::size_t(digit - 1)]) + ".png";
}

std::string GrownUpsGate::keyPicture(int digit) {
    if (digit < 1 || digit > number_words::kNumbers) return {};
    return "Gate_Key_" + std::string(number_words::kDigitNames[std::size_t(digit - 1)]) + ".png";
}

void GrownUpsGate::addShownFiles(FileList& files) {
    if (!hostSettings().grownUpsGate) return;
    files.insert(files.end(),
                 {kDimPicture, kPanelPicture, kClosePicture, kPadlockPicture, kBeadPicture});
    const int language = currentLanguage();
    for (int digit = 1; digit <= kKeys; ++digit) {
        files.push_back(keyPicture(digit));
        files.push_back(wordPicture(language, digit));
    }
}

void GrownUpsGate::drawAnswer() {
    // Four different digits: each word stands for one key, and a key is never asked twice.
    std::array<int, kKeys> digits{};
    for (int i = 0; i < kKeys; ++i) digits[std::size_t(i)] = i + 1;
    for (int i = 0; i < kDigits; ++i) {
        const auto pick = std::size_t(i) + eng::Random::next() % std::uint32_t(kKeys - i);
        std::swap(digits[std::size_t(i)], digits[pick]);
        m_answer[std::size_t(i)] = digits[std::size_t(i)];
    }
}

void GrownUpsGate::build() {
    setSwallowsKeys(true);
    m_language = currentLanguage();
    m_locked = lockedSeconds() > 0.0;

    addImage(kDimPicture, kCentre);
    addImage(kPanelPicture, kCentre);
    if (m_locked) {
        buildLockSign();
    } else {
        buildPad();
    }

    auto callback = [this](eng::ImageButton* sender) { Button_TouchMethod(sender); };
    m_close = addButton(kClosePicture, callback, kClosePosition, kCloseTag);
    pulse(m_close, kClosePulse[1], kClosePulse[0], kClosePulseSeconds);

    // Every touch that no key takes ends here, so nothing under the gate answers.
    auto shield = std::make_unique<eng::TouchListener>();
    shield->swallowTouches = true;
    shield->onBegan = [](eng::Touch&) { return true; };
    addTouchListener(std::move(shield));
}

void GrownUpsGate::buildLockSign() {
    addImage(kPadlockPicture, kPadlockPosition);
    for (int i = 0; i < kBeads; ++i) {
        constexpr float kPi = std::numbers::pi_v<float>;
        const float angle = kPi / 2.0f - 2.0f * kPi * float(i) / float(kBeads);
        m_beads[std::size_t(i)] =
            addImage(kBeadPicture, {kPadlockPosition.x + kBeadRingRadius * std::cos(angle),
                                    kPadlockPosition.y + kBeadRingRadius * std::sin(angle)});
    }
    update(0.0f);
    scheduleUpdate();
}

int GrownUpsGate::beadsShown() const {
    return int(std::count_if(m_beads.begin(), m_beads.end(), [](const eng::ImageNode* bead) {
        return bead && bead->opacity() == 255;
    }));
}

void GrownUpsGate::update(float) {
    if (!m_locked || m_closed) return;
    const int left = wholeSecondsLeft();
    for (int i = 0; i < kBeads; ++i) {
        if (eng::ImageNode* bead = m_beads[std::size_t(i)]) {
            bead->setOpacity(i < left ? 255 : kSpentBeadOpacity);
        }
    }
    if (left > 0) return;
    storeLock(0);
    close("the lock is over");
}

void GrownUpsGate::buildPad() {
    drawAnswer();
    // The words in reading order: right to left for Arabic.
    const bool rightToLeft = number_words::kLanguages[std::size_t(m_language - 1)].rightToLeft;
    for (int i = 0; i < kDigits; ++i) {
        const int slot = rightToLeft ? kDigits - 1 - i : i;
        const float x = kCentre.x + (float(slot) - (kDigits - 1) / 2.0f) * kWordSpacing;
        m_words[std::size_t(i)] =
            addImage(wordPicture(m_language, m_answer[std::size_t(i)]), {x, kWordsY});
    }

    auto callback = [this](eng::ImageButton* sender) { Button_TouchMethod(sender); };
    for (int digit = 1; digit <= kKeys; ++digit) {
        const int column = (digit - 1) % 3, row = (digit - 1) / 3;
        const eng::Vec2 at{kTopLeftKey.x + float(column) * kKeySpacing,
                           kTopLeftKey.y - float(row) * kKeySpacing};
        m_keys[std::size_t(digit - 1)] = addButton(keyPicture(digit), callback, at, digit);
    }
}

void GrownUpsGate::Button_TouchMethod(eng::ImageButton* sender) {
    if (!sender || m_closed) return;
    playSound(kKeySound);
    if (sender->tag() == kCloseTag) {
        close("close button");
        return;
    }
    keyPressed(sender->tag());
}

void GrownUpsGate::keyPressed(int digit) {
    eng::log("grown-ups' gate: key %d", digit);
    if (m_answered >= kDigits || digit != m_answer[std::size_t(m_answered)]) {
        wrongAnswer();
        return;
    }
    if (auto* done = m_words[std::size_t(m_answered)]) done->setOpacity(kAnsweredOpacity);
    if (++m_answered == kDigits) passed();
}

void GrownUpsGate::wrongAnswer() {
    if (++g_state.wrongInARow >= kWrongAnswersToLock) {
        g_state.wrongInARow = 0;
        g_state.lockedUntil = now() + kLockSeconds;
        eng::log("grown-ups' gate locks for %.0f s after %d wrong answers in a row", kLockSeconds,
                 kWrongAnswersToLock);
        storeLock(wholeSecondsLeft());
    }
    close("wrong answer");
}

void GrownUpsGate::passed() {
    g_state.wrongInARow = 0;
    ++g_state.tally.passes;
    eng::log("grown-ups' gate passed: %s", outsideRequestName(m_request));
    const OutsideRequest request = m_request;
    m_closed = true;
    // The request goes out as the tap would have sent it, once the gate is out of the way.
    removeFromParent();
    send(request);
}

void GrownUpsGate::backKeyPressed() {
    if (!m_closed) close("back key");
}

void GrownUpsGate::close(const char* why) {
    m_closed = true;
    eng::log("grown-ups' gate closes: %s", why);
    removeFromParent();
}
