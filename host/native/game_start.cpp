/*
 * Copies the host's start values into the boot options, builds a headless game from them and
 * returns what playing the script returns.
 */
#include "host/native/game_start.h"

#include <utility>

#include "bridge/host_interface.h"
#include "engine/audio/audio_engine.h"
#include "game/host_boot.h"

bool startGameForHost(const HostStart& start) {
    HostOptions options;
    options.assetDir = start.assetsDir;
    options.dataDir = start.dataDir;
    options.seed = start.seed;
    options.nativeEnvironment = start.nativeEnvironment;
    options.settings = start.settings;
    options.view = HostOptions::View::Headless;
    // The bridge host stays the one the JNI entry installed.
    GameHost game(std::move(options));
    // The game is a local, so it is torn down before the caller gets the result.
    return game.driver().playFile(start.scriptPath);
}
