/*
 * Judges the game's state after each monkey event and describes the first broken invariant in
 * words. `afterEvent` notes when input last came, brings the spa watch up to date, packs both with
 * the engine into a `State`, and runs the checks of `kInvariants` over it in table order. A check
 * returns nothing when its rule holds or does not apply, otherwise a sentence with the details.
 * `SoundWatch` feeds two of the checks: it must sit between the engine and the real audio device
 * to record looping effects, and without it those checks look at no sounds.
 */
#include "desktop/monkey_checks.h"

#include <cstdint>
#include <string_view>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "app/screen.h"
#include "desktop/monkey.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/scene/button_menu.h"
#include "engine/storage/key_value_store.h"
#include "screens/common/settings_panel.h"
#include "screens/front/language_popup.h"
#include "screens/spa/spa_screen.h"

namespace {

using Problem = std::optional<std::string>;

// Built afresh for one `afterEvent` call. It borrows the engine and the watch, so it must not
// outlive that call.
struct State {
    eng::Engine& engine;
    double secondsWithoutInput;
    bool playsTheSpa;
    const MonkeyChecks::SpaWatch& spa;
};

// Null when no scene runs, when the scene is empty, or when its first child is another kind of
// screen, so callers need only one test.
const spa_screen_playarea* spaShown(const eng::Engine& engine) {
    const eng::Scene* scene = engine.runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<const spa_screen_playarea*>(scene->children().front().get());
}

Problem oneRunningScene(const State& state) {
    const eng::Scene* scene = state.engine.runningScene();
    if (!scene) return "no scene is running";
    if (!scene->isRunning()) return "the running scene is not marked running";
    // Must come before `front()` below, which needs a child to be there.
    if (scene->children().size() != 1) {
        return "the running scene holds " + std::to_string(scene->children().size()) +
               " nodes instead of one screen";
    }
    if (!dynamic_cast<const Screen*>(scene->children().front().get())) {
        return std::string("the running scene holds no screen");
    }
    if (state.engine.pendingScene() == scene) return "the next scene is the running one";
    return std::nullopt;
}

// The values a global may take, as the screens that set it allow.
struct GlobalRange {
    const char* name;
    const std::int32_t* value;
    std::int32_t lowest;
    std::int32_t highest;
};

// Holds addresses, not values, so each check reads the globals as they are at that moment. Both
// bounds are allowed values. `LanguageID` counts from 0, while `set_language` in the settings file
// counts from 1, so their upper bounds differ by one.
const GlobalRange kGlobalRanges[] = {
    {"pass_dress_count", &pass_dress_count, 1, 10},
    {"pass_hair_count", &pass_hair_count, 1, 10},
    {"pass_earing_count", &pass_earing_count, 1, 10},
    {"pass_neckles_count", &pass_neckles_count, 1, 10},
    {"pass_braclate_count", &pass_braclate_count, 1, 10},
    {"pass_shoes_count", &pass_shoes_count, 1, 10},
    {"FullScreen_ad", &FullScreen_ad, 0, kChoicesBetweenFullScreenAds},
    {"LanguageID", &LanguageID, 0, LanguageSelection::kLanguages - 1},
};

// Searches the tree by address alone and never reads through `node`, so it can be asked about a
// panel that may already be gone. A null `root` holds nothing, which covers a missing pending
// scene.
bool holds(const eng::Node* root, const eng::Node* node) {
    if (!root) return false;
    if (root == node) return true;
    for (const auto& child : root->children()) {
        if (holds(child.get(), node)) return true;
    }
    return false;
}

Problem globalsInRange(const State& state) {
    for (const GlobalRange& range : kGlobalRanges) {
        if (*range.value < range.lowest || *range.value > range.highest) {
            return std::string(range.name) + " is " + std::to_string(*range.value) + ", outside " +
                   std::to_string(range.lowest) + ".." + std::to_string(range.highest);
        }
    }
    // A panel global points at a panel of the running or the next scene, or at nothing.
    const std::pair<const char*, const eng::Node*> panels[] = {
        {"Setting_Playarea", ::Setting_Playarea},
        {"Setting_Playarea1", Setting_Playarea1},
    };
    for (const auto& [name, panel] : panels) {
        // The pending scene counts too, because a panel global may be set while its screen still
        // waits to be shown.
        if (panel && !holds(state.engine.runningScene(), panel) &&
            !holds(state.engine.pendingScene(), panel)) {
            return std::string(name) + " points at a panel that is in no scene";
        }
    }
    if (set_language && set_language != &state.engine.store()) {
        return std::string("set_language points at another store than the engine's");
    }
    return std::nullopt;
}

Problem inputNotFrozen(const State& state) {
    // Both conditions are needed: a lock is normal for a while. With the last input at 10.0 s,
    // dispatch still off at 12.9 s passes, and at 13.0 s it is reported.
    if (state.secondsWithoutInput >= MonkeyChecks::kLongestLockSeconds &&
        !state.engine.dispatcher().isEnabled()) {
        return "input dispatch is still off " + std::to_string(state.secondsWithoutInput) +
               " s after the last input";
    }
    return std::nullopt;
}

// The settings file as the game will read it at its next start: readable (one that cannot be
// read is never written over, so the player's choice would never be kept again), and any
// language in it one that the language popup writes. Lines the store skips, and keys and
// values it keeps for others, are no fault: the game reads past them.
Problem settingsReadable(const State& state) {
    const std::string path = state.engine.store().path();
    const eng::FileContents file = eng::readDataFile(path, eng::KeyValueStore::kMaxFileBytes);
    // No file yet is a valid state, unlike one that exists and cannot be read.
    if (file.status == eng::FileContents::Status::Missing) return std::nullopt;
    if (!file.read()) return path + " cannot be read: " + file.reason;
    const eng::KeyValueText settings = eng::parseKeyValueText(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    const auto language = settings.values.find("set_language");
    if (language == settings.values.end()) return std::nullopt;
    const std::optional<int> value = eng::wholeNumber(language->second);
    // Text that is no whole number gives an empty `value`, which has to be tested before it is
    // dereferenced.
    if (!value || *value < 1 || *value > LanguageSelection::kLanguages) {
        return path + " holds set_language=" + language->second + ", not a language from 1 to " +
               std::to_string(LanguageSelection::kLanguages);
    }
    return std::nullopt;
}

// A looping sound goes with the screen that started it.
Problem noSoundOfAnotherScreen(const State& state) {
    const auto* watch = dynamic_cast<const SoundWatch*>(&state.engine.audio().backend());
    if (!watch) return std::nullopt;
    for (const SoundWatch::Loop& loop : watch->loops()) {
        // Compares addresses only. A loop recorded with a null scene is reported as soon as a
        // scene runs.
        if (loop.scene != state.engine.runningScene()) {
            return loop.file + " loops on, started on a screen that is no longer shown";
        }
    }
    return std::nullopt;
}

// Every event ends with its fingers lifted: what still answers to a finger is left behind.
const eng::ImageButton* pressedButton(const eng::Node& node) {
    // Depth first, the node itself before its children, so the first selected button found is the
    // one named in the report.
    if (const auto* button = dynamic_cast<const eng::ImageButton*>(&node);
        button && button->isSelected()) {
        return button;
    }
    for (const auto& child : node.children()) {
        if (const eng::ImageButton* pressed = pressedButton(*child)) return pressed;
    }
    return nullptr;
}

Problem nothingHeldWithoutAFinger(const State& state) {
    // A finger lifted while input is locked is let go of once input is back.
    const eng::Dispatcher& dispatcher = state.engine.dispatcher();
    if (!dispatcher.isEnabled() || dispatcher.touchesTracked() > 0) return std::nullopt;
    if (const eng::Scene* scene = state.engine.runningScene()) {
        if (const eng::ImageButton* button = pressedButton(*scene)) {
            return button->normalImageName() + " still shows pressed";
        }
    }
    const auto* watch = dynamic_cast<const SoundWatch*>(&state.engine.audio().backend());
    // Stricter than the check before it: with no finger down, even a loop started on the current
    // screen is a problem.
    if (watch && !watch->loops().empty()) {
        return watch->loops().front().file + " still loops";
    }
    return std::nullopt;
}

// The child plays every visit to the spa through: it never leaves one before the end, and
// no step stands still for long.
Problem spaPlayedThrough(const State& state) {
    if (!state.playsTheSpa) return std::nullopt;
    // `leftAt` is not cleared once set, so after one abandoned visit this fails on every later
    // event as well.
    if (state.spa.leftAt != 0) {
        return "a visit was left at step " + std::to_string(state.spa.leftAt);
    }
    // Time since the step became current. For a step begun at 100 s, 140 s still passes and 140.5
    // s is reported as 40 s, the fraction being cut off. Past the last step there is no limit.
    const double still = state.engine.time() - state.spa.since;
    if (state.spa.screen && state.spa.step <= spa_screen_playarea::kLastStep &&
        still > MonkeyChecks::kLongestSpaStepSeconds) {
        return "step " + std::to_string(state.spa.step) + " has stood for " +
               std::to_string(int(still)) + " s of play";
    }
    return std::nullopt;
}

// Once the spa is over and the fingers are up, every tool is back: none is held, and no tool
// in hand is drawn on the window.
Problem noToolInTheHandAfterTheSpa(const State& state) {
    using Spa = spa_screen_playarea;
    const Spa* spa = spaShown(state.engine);
    if (!spa || spa->tool_needto_use <= Spa::kLastStep) return std::nullopt;
    if (state.engine.dispatcher().touchesTracked() > 0) return std::nullopt;
    // Two values mean an empty hand: 0 and `kNoTool`.
    if (spa->tool_using != 0 && spa->tool_using != Spa::kNoTool) {
        return "tool_using is " + std::to_string(spa->tool_using) + " after the end";
    }
    const eng::Rect window{0, 0, 768, 1024};
    for (int step = 1; step <= Spa::kLastStep; ++step) {
        const eng::Node* hand = spa->toolView(step).inHand;
        if (!hand || !hand->isVisible()) continue;
        const eng::Rect drawn = drawnRect(*hand);
        // A visible tool is allowed as long as it lies wholly outside the window or has no area.
        if (drawn.size.width > 0 && drawn.intersectsRect(window)) {
            const auto* picture = dynamic_cast<const eng::ImageNode*>(hand);
            return "the tool of step " + std::to_string(step) +
                   (picture ? " (" + picture->textureName() + ")" : std::string()) +
                   " is still in the hand after the end";
        }
    }
    return std::nullopt;
}

struct Invariant {
    const char* name;
    Problem (*check)(const State& state);
};

// The order decides what is reported when several rules break at once, since `afterEvent` stops at
// the first. The scene check leads, as the others look into the running scene.
constexpr Invariant kInvariants[] = {
    {"one running scene", oneRunningScene},
    {"globals in range", globalsInRange},
    {"input on within 3 s", inputNotFrozen},
    {"settings file readable", settingsReadable},
    {"no looping sound of another screen", noSoundOfAnotherScreen},
    {"nothing held once the fingers lift", nothingHeldWithoutAFinger},
    {"the spa played through", spaPlayedThrough},
    {"no tool in the hand after the spa", noToolInTheHandAfterTheSpa},
};

}  // namespace

// Takes ownership of `device`, which must not be null: every call is handed on without a test.
SoundWatch::SoundWatch(std::unique_ptr<eng::AudioBackend> device) : m_device(std::move(device)) {}

// Music is passed through unrecorded, even when it loops, so the looping-sound checks concern
// effects only.
void SoundWatch::playMusic(const std::string& file, bool loop) {
    m_device->playMusic(file, loop);
}
void SoundWatch::resumeMusic() {
    m_device->resumeMusic();
}
void SoundWatch::pauseMusic() {
    m_device->pauseMusic();
}
void SoundWatch::stopMusic() {
    m_device->stopMusic();
}

unsigned SoundWatch::playEffect(std::string_view file, bool loop, float pitch, float pan,
                                float gain) {
    // The device has to play first, because its id is the key under which `stopEffect` later finds
    // the loop. An id of 0 counts as not started and is not recorded, nor is an effect that plays
    // once.
    const unsigned id = m_device->playEffect(file, loop, pitch, pan, gain);
    if (loop && id != 0) {
        const eng::Engine* engine = eng::Engine::instance();
        m_loops.push_back({id, std::string(file), engine ? engine->runningScene() : nullptr});
    }
    return id;
}

void SoundWatch::stopEffect(unsigned id) {
    // An id that was never recorded, such as that of a one-shot effect, removes nothing and still
    // reaches the device.
    std::erase_if(m_loops, [id](const Loop& loop) { return loop.id == id; });
    m_device->stopEffect(id);
}

void SoundWatch::stopAllEffects() {
    m_loops.clear();
    m_device->stopAllEffects();
}

// Paused loops stay in the list, since they have not been stopped and `resumeEffects` can bring
// them back.
void SoundWatch::pauseEffects() {
    m_device->pauseEffects();
}
void SoundWatch::resumeEffects() {
    m_device->resumeEffects();
}
void SoundWatch::setMusicVolume(float volume) {
    m_device->setMusicVolume(volume);
}
void SoundWatch::setEffectsVolume(float volume) {
    m_device->setEffectsVolume(volume);
}

void MonkeyChecks::follow(eng::Engine& engine) {
    const spa_screen_playarea* spa = spaShown(engine);
    // Compares with the previous event's watch, so it must run before the watch is overwritten
    // below. Going from the spa to no spa or to another spa screen both count as leaving; once the
    // step is past `kLastStep` the visit is complete and leaving is fine.
    if (spa != m_spa.screen && m_spa.screen && m_spa.step <= spa_screen_playarea::kLastStep) {
        m_spa.leftAt = m_spa.step;
    }
    if (!spa) {
        // The old step and time stay behind, but a null `screen` makes the checks ignore them.
        m_spa.screen = nullptr;
        return;
    }
    // The clock restarts only on a new screen or a new step. While neither changes, `since` keeps
    // its value and the standing time grows from event to event.
    if (spa != m_spa.screen || spa->tool_needto_use != m_spa.step) {
        m_spa.screen = spa;
        m_spa.step = spa->tool_needto_use;
        m_spa.since = engine.time();
    }
}

std::optional<std::string> MonkeyChecks::afterEvent(eng::Engine& engine, bool wasInput) {
    // Stamped before the state is built, so an event with input is judged with 0 s of silence.
    // Until the first input, the silence is counted from engine time 0.
    if (wasInput) m_lastInputTime = engine.time();
    // Has to precede the checks, which read the step and the abandoned visit from `m_spa`.
    follow(engine);
    const State state{engine, engine.time() - m_lastInputTime, m_playsTheSpa, m_spa};
    for (const Invariant& invariant : kInvariants) {
        if (auto problem = invariant.check(state)) {
            return std::string(invariant.name) + ": " + *problem;
        }
    }
    return std::nullopt;
}
