// The per-screen table: how each screen takes the common start-up steps. It stands above the
// screens (it names the builders of their settings panels), so the framework knows none.

#include <array>

#include "app/screen.h"
#include "screens/common/settings_panel.h"

namespace {

using enum ScreenId;

// clang-format off
constexpr std::array kScreens{
    //            id             class                   dispatch keys   panel                    panelZ squeeze shift                         back                 listener keysAfter
    ScreenOptions{Splash,        "Loading_Screen",       true,    true,  nullptr,                 0,     0.0f,   TouchShift::None,             BackKey::ExitDialog, true,  true},
    ScreenOptions{MainMenu,      "HelloWorld",           false,   false, addBabySettingPanel,     5,     0.85f,  TouchShift::Always30,         BackKey::ExitDialog, true,  false},
    ScreenOptions{Description,   "Description_screen",   true,    true,  nullptr,                 0,     0.8f,   TouchShift::None,             BackKey::MainMenu,   true,  true},
    ScreenOptions{Chooser,       "level_screen",         false,   true,  addSettingPlayarea,      5,     0.85f,  TouchShift::None,             BackKey::MainMenu,   true,  true},
    ScreenOptions{Spa,           "spa_screen_playarea",  true,    true,  addSpaSettingPlayarea,   5,     0.85f,  TouchShift::None,             BackKey::Chooser,    true,  true},
    ScreenOptions{Makeup,        "Makeup_screen_playarea", false, true,  addSettingPlayarea,      5,     0.85f,  TouchShift::Plus44FromMiddle, BackKey::Chooser,    true,  true},
    ScreenOptions{Dressup,       "Dressup_playarea",     false,   true,  addSettingPlayarea,      500,   0.88f,  TouchShift::Plus44FromMiddle, BackKey::Chooser,    true,  true},
    ScreenOptions{Photo,         "photo_view_playarea",  false,   true,  addPhotoSettingPlayarea, 10,    0.85f,  TouchShift::None,             BackKey::Chooser,    true,  true},
    ScreenOptions{LanguagePopup, "LanguageSelection",    true,    false, nullptr,                 0,     0.0f,   TouchShift::None,             BackKey::None,       false, false},
    ScreenOptions{MainMenuPanel, "Baby_setting_panel",   false,   false, nullptr,                 0,     0.0f,   TouchShift::None,             BackKey::None,       false, false},
    ScreenOptions{ActivityPanel, "Setting_Playarea",     false,   false, nullptr,                 0,     0.0f,   TouchShift::None,             BackKey::None,       false, false},
};
// clang-format on

}  // namespace

const ScreenOptions& screenOptions(ScreenId id) {
    for (const auto& row : kScreens) {
        if (row.id == id) return row;
    }
    return kScreens.front();
}
