/*
 * Maps a screen id to the createScene of the class behind it and passes the resulting scene to the
 * caller, who owns it through the unique_ptr.
 */
#include "game/navigation.h"

#include "app/stand_in_screen.h"
#include "screens/chooser/chooser.h"
#include "screens/dressup/dress_up.h"
#include "screens/front/description.h"
#include "screens/front/main_menu.h"
#include "screens/front/splash.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/photo/photo_view.h"
#include "screens/spa/spa_screen.h"

std::unique_ptr<eng::Scene> sceneFor(ScreenId id) {
    switch (id) {
        case ScreenId::Splash:
            return Loading_Screen::createScene();
        case ScreenId::MainMenu:
            return HelloWorld::createScene();
        case ScreenId::Description:
            return Description_screen::createScene();
        case ScreenId::Chooser:
            return level_screen::createScene();
        case ScreenId::Spa:
            return spa_screen_playarea::createScene();
        case ScreenId::Makeup:
            return Makeup_screen_playarea::createScene();
        case ScreenId::Dressup:
            return Dressup_playarea::createScene();
        case ScreenId::Photo:
            return photo_view_playarea::createScene();
        // Overlays live inside the screen that shows them and have no scene of their own.
        default:
            return StandInScreen::createScene(id);
    }
}
