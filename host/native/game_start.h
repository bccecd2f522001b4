#pragma once

#include <cstdint>
#include <string>

#include "app/host_settings.h"

/// What the Java host hands the native start.
struct HostStart {
    std::string assetsDir;
    std::string dataDir;
    std::string scriptPath;
    std::uint64_t seed = 0;
    void* nativeEnvironment = nullptr;  ///< the JNIEnv of the calling thread
    HostSettings settings;              ///< what the Java side chose at start
};

/// Boots the game headless as a phone host would and plays the replay script to its end;
/// false when the game cannot start.
bool startGameForHost(const HostStart& start);
