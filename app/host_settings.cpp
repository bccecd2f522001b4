/*
 * Keeps one process-wide settings object; a reference handed out earlier sees later changes.
 */
#include "app/host_settings.h"

namespace {
HostSettings g_settings;
}  // namespace

const HostSettings& hostSettings() {
    return g_settings;
}

void setHostSettings(const HostSettings& settings) {
    g_settings = settings;
}
