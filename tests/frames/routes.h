#pragma once

// Replay lines from launch that the frame tests share.

/// Through the splash and the main menu's Play to the chooser's tiles.
inline constexpr const char* kToChooser = "wait 2.2\nstep press play\nwait 1.2\n";

/// From launch round every screen: each activity from the chooser with a panel or popup of
/// its own open, back to the chooser in between, ending on the photo view's share popup.
inline constexpr const char* kRoundOfEveryScreen =
    "wait 2.2\nstep press play\nwait 1.2\n"
    "step open the spa tile\nwait 2\nback\nwait 1.2\n"
    "step open the makeup tile\nwait 2\ntap 150 238\nwait 1\nback\nwait 1.2\n"
    "step open the dress-up tile\nwait 2\ntap 70 766\nwait 1\nback\nwait 1.2\n"
    "step open the photo tile\nwait 2\ntap 85 587\nwait 1\ntap 85 714\nwait 1\n";
