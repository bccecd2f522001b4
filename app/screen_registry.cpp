/*
 * Answers questions about screens from one installed table: which files a screen shows, which
 * screens may follow it, which scene to build. Installing must come first, since row lookups go
 * through screenOptions, which falls back to an inert row without a table. The file listers walk
 * nested and opened overlays recursively, and screensAhead merges forward and back targets for
 * decoding ahead.
 */
#include "app/screen_registry.h"

#include <algorithm>
#include <string>

#include "engine/platform/log.h"
#include "engine/scene/layer.h"

namespace {

// Points at the caller's table without copying it, so that table must outlive every lookup.
const ScreenTable* g_table = nullptr;

// What a screen gets when nothing registered it: no optional step, so it changes no global
// state; the log says what went wrong.
constexpr ScreenOptions kUnregistered{.className = "unregistered screen"};

}  // namespace

void installScreenTable(const ScreenTable& table) {
    if (const std::string_view problem = screenTableProblem(table); !problem.empty()) {
        eng::logWarning("the screen table is refused: %.*s", int(problem.size()), problem.data());
        return;
    }
    g_table = &table;
}

const ScreenOptions& screenOptions(ScreenId id) {
    const auto index = static_cast<std::size_t>(id);
    if (!g_table || index >= g_table->size()) {
        eng::logWarning("screen %zu has no row: the game must start through its native entry",
                        index);
        return kUnregistered;
    }
    return (*g_table)[index];
}

void addFilesShownBy(ScreenId id, std::vector<std::string>& files) {
    const ScreenOptions& row = screenOptions(id);
    if (row.files) row.files(files);
    for (const ScreenId inside : row.inside) {
        // Count marks an unused slot. Only a row naming itself is caught, so two rows must not
        // name each other, or the recursion would not end.
        if (inside != ScreenId::Count && inside != id) addFilesShownBy(inside, files);
    }
}

void addFilesShownLater(ScreenId id, std::vector<std::string>& files) {
    const ScreenOptions& row = screenOptions(id);
    if (row.laterFiles) row.laterFiles(files);
    for (const ScreenId inside : row.inside) {
        if (inside != ScreenId::Count && inside != id) addFilesShownLater(inside, files);
    }
    for (const ScreenId opened : row.opens) {
        if (opened == ScreenId::Count || opened == id) continue;
        // An overlay shows nothing until it is opened, so even its first-frame files count as
        // later ones here.
        addFilesShownBy(opened, files);
        addFilesShownLater(opened, files);
    }
}

std::span<const ScreenId> screensAfter(ScreenId id) {
    return screenOptions(id).next;
}

ScreenId backKeyScreen(BackKey back) {
    switch (back) {
        case BackKey::MainMenu:
            return ScreenId::MainMenu;
        case BackKey::Chooser:
            return ScreenId::Chooser;
        case BackKey::None:
        case BackKey::ExitDialog:
            break;
    }
    return ScreenId::Count;
}

std::vector<ScreenId> screensAhead(ScreenId id) {
    std::vector<ScreenId> ahead;
    if (screenOptions(id).nextAhead == NextAhead::WhileShown) {
        const auto after = screensAfter(id);
        ahead.assign(after.begin(), after.end());
    }
    // The way back finds its pictures ready too.
    const ScreenId back = backKeyScreen(screenOptions(id).back);
    // A back target already among the next screens is not added twice; under NextAhead::WhenChosen
    // the list holds at most this one.
    if (back != ScreenId::Count && back != id &&
        std::find(ahead.begin(), ahead.end(), back) == ahead.end()) {
        ahead.push_back(back);
    }
    return ahead;
}

std::unique_ptr<eng::Scene> sceneFor(ScreenId id) {
    const ScreenOptions& row = screenOptions(id);
    if (!row.scene) {
        eng::logWarning("%s has no scene of its own", row.className);
        return nullptr;
    }
    return row.scene();
}
