// The screen table: each screen's one registration, in the order of ScreenId. It stands
// above the screens (it names their classes, builders and settings panels), so the framework
// below them knows none.

#include "game/screen_table.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <span>

#include "screens/chooser/chooser.h"
#include "screens/common/grown_ups_gate.h"
#include "screens/common/settings_panel.h"
#include "screens/dressup/dress_up.h"
#include "screens/front/description.h"
#include "screens/front/language_popup.h"
#include "screens/front/main_menu.h"
#include "screens/front/splash.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/photo/photo_view.h"
#include "screens/spa/spa_screen.h"

namespace {

using enum ScreenId;

/// What class T shows only after a touch, if it says.
template <class T>
constexpr FileLister laterFilesOf() {
    if constexpr (requires { &T::addLaterFiles; }) {
        return &T::addLaterFiles;
    } else {
        return nullptr;
    }
}

/// The row of a screen of class T: its builder is T's scene wrapper, so no screen row can
/// lack one.
template <class T>
constexpr ScreenOptions sceneRow(ScreenId id, const char* className, bool dispatchOnAtStart,
                                 bool keysOnAtStart, PanelBuilder panel, int panelZOrder,
                                 float squeeze, TouchShift touchShift, BackKey back,
                                 bool touchListener, bool keysAfterListener) {
    return {id,
            className,
            ScreenKind::Scene,
            &T::createScene,
            dispatchOnAtStart,
            keysOnAtStart,
            panel,
            panelZOrder,
            squeeze,
            touchShift,
            back,
            touchListener,
            keysAfterListener,
            &T::addShownFiles,
            laterFilesOf<T>()};
}
/// The row of an overlay of class T: it lives inside the screen that shows it, with no scene
/// of its own.
template <class T>
constexpr ScreenOptions overlayRow(ScreenId id, const char* className, bool dispatchOnAtStart,
                                   bool keysOnAtStart = false) {
    return {.id = id,
            .className = className,
            .kind = ScreenKind::Overlay,
            .dispatchOnAtStart = dispatchOnAtStart,
            .keysOnAtStart = keysOnAtStart,
            .files = &T::addShownFiles,
            .laterFiles = laterFilesOf<T>()};
}

/// Up to N screens, the rest none.
template <std::size_t N>
constexpr std::array<ScreenId, N> screens(std::initializer_list<ScreenId> ids) {
    std::array<ScreenId, N> list{};
    list.fill(Count);
    std::copy(ids.begin(), ids.end(), list.begin());
    return list;
}

/// The activities the chooser's tiles open, in the order of its tiles.
constexpr auto kTileActivities = [] {
    std::array<ScreenId, std::size(level_screen::kTiles)> activities{};
    for (std::size_t k = 0; k < activities.size(); ++k) {
        activities[k] = level_screen::kTiles[k].activity;
    }
    return activities;
}();
constexpr ScreenId kAfterSplash[] = {MainMenu, Chooser};
constexpr ScreenId kAfterMainMenu[] = {Chooser, Description};
constexpr ScreenId kAfterDescription[] = {MainMenu};
constexpr ScreenId kAfterDressup[] = {Photo};

/// What each screen shows inside itself, whose pictures it shows too (its panel, built with
/// it), the overlays a touch opens on it, whose pictures are decoded while it shows, and the
/// screens a player can go to next, whose pictures are decoded while it shows or, from the
/// chooser, once a tile is chosen: the splash decodes the menu's and the chooser's, the
/// chooser the chosen activity's (of those its tiles open), the dress-up the photo view's it
/// hands over to. The way back (where the back key leads) is decoded while a screen shows,
/// too.
struct Flow {
    ScreenId id;
    std::array<ScreenId, 2> inside;
    std::array<ScreenId, 2> opens;
    std::span<const ScreenId> next;
    NextAhead nextAhead = NextAhead::WhileShown;
};
// clang-format off
constexpr Flow kFlow[] = {
    {Splash,        screens<2>({}),              screens<2>({}),              kAfterSplash},
    {MainMenu,      screens<2>({MainMenuPanel}), screens<2>({LanguagePopup}), kAfterMainMenu},
    {MainMenuPanel, screens<2>({}),              screens<2>({GrownUpsGate}),  {}},
    {ActivityPanel, screens<2>({}),              screens<2>({GrownUpsGate}),  {}},
    {Description,   screens<2>({}),              screens<2>({}),              kAfterDescription},
    {Chooser,       screens<2>({ActivityPanel}), screens<2>({}),              kTileActivities, NextAhead::WhenChosen},
    {Spa,           screens<2>({ActivityPanel}), screens<2>({}),              {}},
    {Makeup,        screens<2>({ActivityPanel}), screens<2>({}),              {}},
    {Dressup,       screens<2>({ActivityPanel}), screens<2>({}),              kAfterDressup},
    {Photo,         screens<2>({ActivityPanel}), screens<2>({}),              {}},
};
// clang-format on

constexpr ScreenTable withFlow(ScreenTable table) {
    for (const Flow& flow : kFlow) {
        ScreenOptions& row = table[static_cast<std::size_t>(flow.id)];
        row.inside = flow.inside;
        row.opens = flow.opens;
        row.next = flow.next;
        row.nextAhead = flow.nextAhead;
    }
    return table;
}

/// Whether every screen with a scene of its own has exactly one flow row (an overlay may
/// have one, once), so no screen goes without its panel's pictures or the screens after it.
constexpr bool everyScreenHasOneFlowRow(const ScreenTable& table) {
    for (const ScreenOptions& row : table) {
        int rows = 0;
        for (const Flow& flow : kFlow) rows += flow.id == row.id ? 1 : 0;
        if (rows > 1 || (row.kind == ScreenKind::Scene && rows == 0)) return false;
    }
    return true;
}

/// Whether every tile of the chooser opens a screen with a scene of its own.
constexpr bool everyTileOpensAScreen(const ScreenTable& table) {
    for (const level_screen::Tile& tile : level_screen::kTiles) {
        const auto index = static_cast<std::size_t>(tile.activity);
        if (index >= table.size() || table[index].kind != ScreenKind::Scene) return false;
    }
    return true;
}

// clang-format off
constexpr ScreenTable kScreens = withFlow({{
    //       class                   id           class name                dispatch keys   panel                    panelZ squeeze shift                         back                 listener keysAfter
    sceneRow<Loading_Screen>        (Splash,      "Loading_Screen",         true,    true,  nullptr,                 0,     0.0f,   TouchShift::None,             BackKey::ExitDialog, true,    true),
    sceneRow<HelloWorld>            (MainMenu,    "HelloWorld",             false,   false, addBabySettingPanel,     5,     0.85f,  TouchShift::Always30,         BackKey::ExitDialog, true,    false),
    sceneRow<Description_screen>    (Description, "Description_screen",     true,    true,  nullptr,                 0,     0.8f,   TouchShift::None,             BackKey::MainMenu,   true,    true),
    sceneRow<level_screen>          (Chooser,     "level_screen",           false,   true,  addSettingPlayarea,      5,     0.85f,  TouchShift::None,             BackKey::MainMenu,   true,    true),
    sceneRow<spa_screen_playarea>   (Spa,         "spa_screen_playarea",    true,    true,  addSpaSettingPlayarea,   5,     0.85f,  TouchShift::None,             BackKey::Chooser,    true,    true),
    sceneRow<Makeup_screen_playarea>(Makeup,      "Makeup_screen_playarea", false,   true,  addSettingPlayarea,      5,     0.85f,  TouchShift::Plus44FromMiddle, BackKey::Chooser,    true,    true),
    sceneRow<Dressup_playarea>      (Dressup,     "Dressup_playarea",       false,   true,  addSettingPlayarea,      500,   0.88f,  TouchShift::Plus44FromMiddle, BackKey::Chooser,    true,    true),
    sceneRow<photo_view_playarea>   (Photo,       "photo_view_playarea",    false,   true,  addPhotoSettingPlayarea, 10,    0.85f,  TouchShift::None,             BackKey::Chooser,    true,    true),
    //         id             class name            dispatch
    overlayRow<LanguageSelection> (LanguagePopup, "LanguageSelection",  true),
    overlayRow<Baby_setting_panel>(MainMenuPanel, "Baby_setting_panel", false),
    overlayRow<Setting_Playarea>  (ActivityPanel, "Setting_Playarea",   false),
    // The gate answers the back key itself while it is up.
    overlayRow<::GrownUpsGate>    (GrownUpsGate,  "GrownUpsGate",       false, true),
}});
// clang-format on

static_assert(screenTableProblem(kScreens).empty(),
              "each ScreenId has its row in its place, each naming its own class");
static_assert(everyScreenHasOneFlowRow(kScreens), "a screen has no flow row, or two");
static_assert(everyTileOpensAScreen(kScreens), "a chooser tile opens no screen of its own");

}  // namespace

const ScreenTable& gameScreens() {
    return kScreens;
}
