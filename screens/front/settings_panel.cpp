/*
 * Defines two settings panels on a shared base, differing in screen id and style, and the function
 * that creates one under a given parent. The activity panel can be reached through global
 * pointers, which its destructor clears.
 */
#include "screens/front/settings_panel.h"

#include "app/globals.h"

struct SettingsPanel::Style {
    int direction;
};

namespace {
const SettingsPanel::Style kMainMenuStyle{2};
const SettingsPanel::Style kActivityStyle{3};
}  // namespace

SettingsPanel::SettingsPanel(ScreenId id, const Style& style) : Screen(id), m_style(style) {}
void SettingsPanel::build() {}
void SettingsPanel::panel_clicked(eng::ImageButton*) {}
void SettingsPanel::panel_desable(float) {}
void SettingsPanel::panel_enable(float) {}

Baby_setting_panel::Baby_setting_panel() : SettingsPanel(ScreenId::MainMenuPanel, kMainMenuStyle) {}
Setting_Playarea::Setting_Playarea() : SettingsPanel(ScreenId::ActivityPanel, kActivityStyle) {}
Setting_Playarea::~Setting_Playarea() {
    // Clears a global only while it still points at this panel, so a newer panel registered there
    // is kept. The leading :: selects the variable, since the plain name means the class here.
    if (::Setting_Playarea == this) ::Setting_Playarea = nullptr;
    if (Setting_Playarea1 == this) Setting_Playarea1 = nullptr;
}
void Setting_Playarea::goto_levelScreen(float) { goTo(ScreenId::Chooser); }

SettingsPanel* addSettingsPanel(eng::Node& parent, PanelKind kind, int zOrder) {
    if (kind == PanelKind::MainMenu) return parent.addChild(Baby_setting_panel::create(), zOrder);
    return parent.addChild(Setting_Playarea::create(), zOrder);
}

// The word class is needed because a global variable of the same name hides the type. Gives null
// for the main-menu panel.
class Setting_Playarea* asActivityPanel(SettingsPanel* panel) {
    return dynamic_cast<class Setting_Playarea*>(panel);
}
