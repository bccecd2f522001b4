#pragma once

#include "app/screen.h"

/// A plain screen that stands where a screen is not built yet: it names the screen and
/// answers the back key as that screen would.
class StandInScreen : public Screen {
public:
    explicit StandInScreen(ScreenId id) : Screen(id) {}
    static std::unique_ptr<eng::Scene> createScene(ScreenId id);

protected:
    void build() override;
};
