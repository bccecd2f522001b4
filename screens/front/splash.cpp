#include "screens/front/splash.h"

#include "engine/audio/audio_engine.h"

void Loading_Screen::build() {
    m_splash = addImage("Splash-Screen.png", {384, 512});
    after(2.0f, "Replace_scene", [this] { Replace_scene(2.0f); });
}

void Loading_Screen::Replace_scene(float) {
    eng::Engine::get().audio().playBackgroundMusic("indian.mp3", true);
    goTo(ScreenId::MainMenu);
}
