#pragma once

/// What the host that starts the game chooses for it. Each host hands its settings over once,
/// before the native entry, through the composition root (game/): the desktop runner from its
/// command line, the JVM host through its start-up call, the page from its config object.
struct HostSettings {
    /// Rating, sharing, more games and the photo's share buttons first open the grown-ups'
    /// gate, as stores that list games for young children ask. Off: those taps reach the host
    /// at once.
    bool grownUpsGate = false;
};

/// The settings in force (all off until a host sets them).
const HostSettings& hostSettings();
void setHostSettings(const HostSettings& settings);
