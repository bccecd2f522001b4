#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Screen;
namespace eng {
class Scene;
}

/// Every screen and overlay of the game, in the order of the screen table's rows.
enum class ScreenId {
    Splash,
    MainMenu,
    Description,
    Chooser,
    Spa,
    Makeup,
    Dressup,
    Photo,
    LanguagePopup,
    MainMenuPanel,
    ActivityPanel,
    GrownUpsGate,
    Count,  ///< not a screen: the number of rows
};
inline constexpr std::size_t kScreenCount = static_cast<std::size_t>(ScreenId::Count);

/// A screen stands in a scene of its own; an overlay lives inside the screen that shows it.
enum class ScreenKind { Scene, Overlay };
/// A screen's scene wrapper: a new scene holding a new screen of that class.
using SceneBuilder = std::unique_ptr<eng::Scene> (*)();
/// Builds a screen's settings panel, adds it to `host` at `zOrder` and returns it. The panels'
/// folder provides them; the screen table names them.
using PanelBuilder = Screen* (*)(Screen& host, int zOrder);
/// Adds the pictures and particle files (".plist") a screen shows, at once or later (the
/// pictures it cycles through, the effects a touch starts), to `files`, by asset name.
using FileLister = void (*)(std::vector<std::string>& files);
/// How a screen's touch handler shifts a touch's height under the tall-screen squeeze before it
/// tests its nodes' boxes: not at all, up 30, or up 44 from the middle (512) up.
enum class TouchShift { None, Always30, Plus44FromMiddle };
/// The height at which a screen with `shift` tests a touch at `y` under the squeeze.
constexpr float shiftedTouchHeight(TouchShift shift, float y) {
    switch (shift) {
        case TouchShift::Always30:
            return y + 30.0f;
        case TouchShift::Plus44FromMiddle:
            return y >= 512.0f ? y + 44.0f : y;
        case TouchShift::None:
            break;
    }
    return y;
}
enum class BackKey { None, ExitDialog, MainMenu, Chooser };
/// When the pictures of the screens after a screen are decoded ahead: while it shows, or
/// only for the one the player chooses, once chosen (Screen::prepare).
enum class NextAhead { WhileShown, WhenChosen };

/// A screen's one registration: its class, its builder and how it takes the common start-up
/// steps. The rows stand in game/screen_table.cpp, above the screens: the framework itself
/// knows no screen, and the composition root installs the table at the native entry.
struct ScreenOptions {
    ScreenId id = ScreenId::Count;
    const char* className = nullptr;
    ScreenKind kind = ScreenKind::Overlay;
    SceneBuilder scene = nullptr;  ///< the scene wrapper; null for an overlay
    bool dispatchOnAtStart = false;
    bool keysOnAtStart = false;
    PanelBuilder panel = nullptr;  ///< null: no settings panel
    int panelZOrder = 0;
    float squeeze = 0.0f;  ///< vertical scale of the screen under the tall-screen squeeze; 0 = none
    TouchShift touchShift = TouchShift::None;
    BackKey back = BackKey::None;
    bool touchListener = false;
    bool keysAfterListener = false;
    /// The files the screen itself shows from its first frame on, whose pictures the screen
    /// before it decodes ahead; null: none.
    FileLister files = nullptr;
    /// The files it shows only once the player has touched something (the pictures a button
    /// cycles through, a popup's), decoded ahead while it shows; null: none.
    FileLister laterFiles = nullptr;
    /// Its settings panel and overlays built with it, whose files it shows too (Count: none).
    std::array<ScreenId, 2> inside{ScreenId::Count, ScreenId::Count};
    /// The overlays a touch opens on it, whose files are decoded ahead while it shows
    /// (Count: none).
    std::array<ScreenId, 2> opens{ScreenId::Count, ScreenId::Count};
    /// The screens a player can reach from it next, whose files are made ready while it shows
    /// or once chosen, as `nextAhead` says.
    std::span<const ScreenId> next{};
    NextAhead nextAhead = NextAhead::WhileShown;
};

/// One row per ScreenId, indexed by it.
using ScreenTable = std::array<ScreenOptions, kScreenCount>;

/// Why `table` cannot be installed, or empty when it can: row k must be screen k, every row
/// must name its class (each a different one), and a row has a builder exactly when it is a
/// scene. Usable at compile time, so the root checks its own table as it is built; the
/// builders are checked at run time only, as the sanitizers' build cannot compare a function's
/// address at compile time.
constexpr std::string_view screenTableProblem(const ScreenTable& table) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        const ScreenOptions& row = table[k];
        if (row.id != static_cast<ScreenId>(k)) return "a row stands out of its screen's place";
        if (!row.className || !*row.className) return "a row names no class";
        for (std::size_t j = 0; j < k; ++j) {
            if (std::string_view(table[j].className) == row.className)
                return "two rows name the same class";
        }
        if (std::is_constant_evaluated()) continue;
        if (row.kind == ScreenKind::Scene && !row.scene) return "a screen has no builder";
        if (row.kind == ScreenKind::Overlay && row.scene) return "an overlay has a builder";
    }
    return {};
}

/// Installs the composition root's table; one that has a problem is refused with a log line,
/// and the table installed before stays.
void installScreenTable(const ScreenTable& table);
/// The row of `id` in the installed table. With no table installed (the game was not started
/// through its native entry) or an id out of range: a warning in the log, and a row that takes
/// none of the optional steps.
const ScreenOptions& screenOptions(ScreenId id);
/// A new scene of the screen `id`, from its row's builder; null, with a warning in the log, for
/// an overlay or an unregistered screen.
std::unique_ptr<eng::Scene> sceneFor(ScreenId id);
/// Adds the files the screen `id` shows from its first frame on, with those of the panel and
/// overlays built with it, to `files`: what the screen before it makes ready.
void addFilesShownBy(ScreenId id, std::vector<std::string>& files);
/// Adds the files the screen `id` shows only after a touch, its own and its panel's, and
/// all those of the overlays a touch opens on it: what it makes ready while it shows.
void addFilesShownLater(ScreenId id, std::vector<std::string>& files);
/// The screens a player can reach next from `id` (its row's `next`).
std::span<const ScreenId> screensAfter(ScreenId id);
/// The screen the back key leads to; Count for none (and for the exit dialog).
ScreenId backKeyScreen(BackKey back);
/// The screens whose files are made ready while `id` shows: the screens after it, unless they
/// wait for the player's choice, and the one its back key leads to.
std::vector<ScreenId> screensAhead(ScreenId id);
