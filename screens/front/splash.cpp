/*
 * Shows a single splash picture; two seconds later a timer starts the background music and then
 * moves on to the main menu.
 */
#include "screens/front/splash.h"

#include "engine/audio/audio_engine.h"

namespace {
constexpr const char* kSplashPicture = "Splash-Screen.png";
}

void Loading_Screen::addShownFiles(FileList& files) {
    files.emplace_back(kSplashPicture);
}

void Loading_Screen::build() {
    m_splash = addImage(kSplashPicture, {384, 512});
    after(2.0f, "Replace_scene", [this] { Replace_scene(2.0f); });
}

void Loading_Screen::Replace_scene(float) {
    eng::Engine::get().audio().playBackgroundMusic("indian.mp3", true);
    goTo(ScreenId::MainMenu);
}
