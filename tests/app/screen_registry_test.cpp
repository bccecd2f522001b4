// Each screen's one registration: the game's table has every screen's and overlay's row in its
// place, a screen's builder makes that very screen, and the framework refuses a table with a
// hole in it instead of falling back on another row.

#include "app/screen_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/screen.h"
#include "game/screen_table.h"
#include "support/game_fixture.h"

namespace {

// Searches for a fragment, so tests depend on the telling part of a message and not on its full
// wording.
class ScreenRegistryTest : public GameTest {
protected:
    bool loggedSomething(const std::string& part) const {
        return std::any_of(logLines().begin(), logLines().end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }
};

// Walks the ids by number from 0 to kScreenCount - 1, so a screen added to the enum below that
// count is covered without editing the test.
TEST_F(ScreenRegistryTest, EveryScreenBuildsItsOwnClassAndNoOverlayHasASceneOfItsOwn) {
    boot();
    for (std::size_t k = 0; k < kScreenCount; ++k) {
        const auto id = static_cast<ScreenId>(k);
        const ScreenOptions& row = screenOptions(id);
        SCOPED_TRACE(row.className);
        EXPECT_EQ(row.id, id);
        // Empties the log for each id, so a message left by an earlier overlay cannot satisfy the
        // check for this one.
        clearLog();
        auto scene = sceneFor(id);
        if (row.kind == ScreenKind::Overlay) {
            EXPECT_EQ(scene, nullptr);
            EXPECT_TRUE(loggedSomething("has no scene of its own"));
            continue;
        }
        ASSERT_NE(scene, nullptr);
        // The screen must be the scene's single child; this also guards the front() call below.
        ASSERT_EQ(scene->children().size(), 1u);
        const auto* built = dynamic_cast<const Screen*>(scene->children().front().get());
        ASSERT_NE(built, nullptr);
        // A builder registered under another screen's id makes a screen of that other id.
        EXPECT_EQ(&built->options(), &row);
    }
}

// Each case breaks one rule of the table in a fresh copy, then checks both the validator and the
// installer. A refusal must leave the installed table in use, not merely one with equal contents.
TEST_F(ScreenRegistryTest, ATableWithAHoleIsRefusedAndTheGameTableStays) {
    struct Case {
        const char* name;
        std::function<void(ScreenTable&)> spoil;
    };
    const Case cases[] = {
        {"a screen without builder",
         [](ScreenTable& t) { t[size_t(ScreenId::Spa)].scene = nullptr; }},
        {"an overlay with a builder",
         [](ScreenTable& t) {
             // Borrows the splash's builder, so the entry is a working one and the row is wrong
             // only because an overlay may not have any.
             t[size_t(ScreenId::LanguagePopup)].scene = t[size_t(ScreenId::Splash)].scene;
         }},
        {"rows out of place",
         [](ScreenTable& t) {
             // Both rows stay complete; only their ids no longer match their index.
             std::swap(t[size_t(ScreenId::Makeup)], t[size_t(ScreenId::Dressup)]);
         }},
        {"a row without class", [](ScreenTable& t) { t[size_t(ScreenId::Photo)].className = ""; }},
        {"two rows of one class",
         [](ScreenTable& t) { t[size_t(ScreenId::Chooser)].className = "HelloWorld"; }},
    };
    boot();
    const ScreenOptions& spa = screenOptions(ScreenId::Spa);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Static storage keeps the table alive after the loop and the test, so a pointer to it
        // would not dangle if it were ever installed.
        static ScreenTable spoilt;
        // Starts again from the good table, so the damage of one case does not carry into the
        // next.
        spoilt = gameScreens();
        c.spoil(spoilt);
        EXPECT_FALSE(screenTableProblem(spoilt).empty());
        clearLog();
        installScreenTable(spoilt);
        EXPECT_TRUE(loggedSomething("the screen table is refused"));
        // Compares addresses: a lookup answered from the spoilt copy would give another row, even
        // with the same values.
        EXPECT_EQ(&screenOptions(ScreenId::Spa), &spa);
    }
}

// Count is one past the last real id. The lookup still has to return a usable row, with null
// builders and every optional start-up step off, so callers can read it without a check of their
// own.
TEST_F(ScreenRegistryTest, AnIdWithoutRowIsReportedAndTakesNoOptionalStep) {
    boot();
    clearLog();
    const ScreenOptions& row = screenOptions(ScreenId::Count);
    EXPECT_TRUE(loggedSomething("has no row"));
    EXPECT_EQ(row.scene, nullptr);
    EXPECT_EQ(row.panel, nullptr);
    EXPECT_FALSE(row.dispatchOnAtStart || row.keysOnAtStart || row.touchListener);
    EXPECT_EQ(sceneFor(ScreenId::Count), nullptr);
}

}  // namespace
