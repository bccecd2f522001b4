#pragma once

#include "app/screen.h"

/// The splash: one full-screen picture for two seconds, then the main menu.
class Loading_Screen : public Screen, public ScreenFactory<Loading_Screen> {
public:
    Loading_Screen() : Screen(ScreenId::Splash) {}

    /// Adds the pictures and particle files it shows, at once and later, to `files`.
    static void addShownFiles(FileList& files);
    /// Restarts the music and hands over to the main menu (2.0 s after start).
    void Replace_scene(float delaySeconds);

protected:
    void build() override;

private:
    eng::ImageNode* m_splash = nullptr;
};
