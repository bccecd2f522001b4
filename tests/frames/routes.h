#pragma once

// Replay lines from launch that the frame tests share.

/// Through the splash and the main menu's Play to the chooser's tiles.
inline constexpr const char* kToChooser = "wait 2.2\nstep press play\nwait 1.2\n";
