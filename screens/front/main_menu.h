#pragma once

#include "app/screen.h"

/// The main menu: the title in the player's language, the animated character, play, video,
/// language and (unreachable) description buttons and the main-menu settings panel.
class HelloWorld : public Screen, public ScreenFactory<HelloWorld> {
public:
    HelloWorld() : Screen(ScreenId::MainMenu) {}

protected:
    void build() override;
};
