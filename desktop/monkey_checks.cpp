#include "desktop/monkey_checks.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "app/screen.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/storage/key_value_store.h"
#include "screens/common/settings_panel.h"
#include "screens/front/language_popup.h"

namespace {

using Problem = std::optional<std::string>;

struct State {
    eng::Engine& engine;
    double secondsWithoutInput;
};

Problem oneRunningScene(const State& state) {
    const eng::Scene* scene = state.engine.runningScene();
    if (!scene) return "no scene is running";
    if (!scene->isRunning()) return "the running scene is not marked running";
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
    if (state.secondsWithoutInput >= MonkeyChecks::kLongestLockSeconds &&
        !state.engine.dispatcher().isEnabled()) {
        return "input dispatch is still off " + std::to_string(state.secondsWithoutInput) +
               " s after the last input";
    }
    return std::nullopt;
}

// Every line "key=whole number", and the language one the game can show.
Problem settingsReadable(const State& state) {
    const std::string path = state.engine.store().path();
    const eng::FileContents file = eng::readFileContents(path);
    if (file.status == eng::FileContents::Status::Missing) return std::nullopt;
    if (!file.read()) return path + " cannot be read: " + file.reason;
    std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        int value = 0;
        const char* first = line.data() + (equals == line.npos ? line.size() : equals + 1);
        const char* last = line.data() + line.size();
        const auto [stop, error] = std::from_chars(first, last, value);
        if (equals == line.npos || equals == 0 || first == last || error != std::errc() ||
            stop != last) {
            return path + " line " + std::to_string(lineNumber) + " is not key=number: \"" +
                   std::string(line) + "\"";
        }
        if (line.substr(0, equals) == "set_language" &&
            (value < 1 || value > LanguageSelection::kLanguages)) {
            return path + " holds set_language=" + std::to_string(value);
        }
    }
    return std::nullopt;
}

struct Invariant {
    const char* name;
    Problem (*check)(const State& state);
};

constexpr Invariant kInvariants[] = {
    {"one running scene", oneRunningScene},
    {"globals in range", globalsInRange},
    {"input on within 3 s", inputNotFrozen},
    {"settings file readable", settingsReadable},
};

}  // namespace

std::optional<std::string> MonkeyChecks::afterEvent(eng::Engine& engine, bool wasInput) {
    if (wasInput) m_lastInputTime = engine.time();
    const State state{engine, engine.time() - m_lastInputTime};
    for (const Invariant& invariant : kInvariants) {
        if (auto problem = invariant.check(state)) {
            return std::string(invariant.name) + ": " + *problem;
        }
    }
    return std::nullopt;
}
