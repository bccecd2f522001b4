#pragma once

#include "engine/core/engine.h"

/// The game's application: fixes the render context, frame rate, design size and music at
/// launch and runs the splash. It adds no fields.
class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool launchFinished() override;
    void enteredBackground() override;
    void willEnterForeground() override;
    void initContextAttributes() override;
};

/// The native entry the host calls once when the native side starts. The argument is the
/// platform's native-interface environment, which the game does not use. It installs the
/// game's screen table and its routes' named steps, and creates the application delegate.
extern "C" void miravelle_native_entry(void* nativeEnvironment);
