#pragma once

#include "app/screen.h"

/// Nine lines of text about the game and a button back to the main menu.
class Description_screen : public Screen, public ScreenFactory<Description_screen> {
public:
    Description_screen() : Screen(ScreenId::Description) {}

protected:
    void build() override;
};
