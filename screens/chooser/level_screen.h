#pragma once

#include "app/screen.h"

/// The activity chooser: four picture tiles on a strip, home, video and the settings panel.
class level_screen : public Screen, public ScreenFactory<level_screen> {
public:
    level_screen() : Screen(ScreenId::Chooser) {}

protected:
    void build() override;
};
