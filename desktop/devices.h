#pragma once

#include <string>

/// Brings up SDL's video for a window. Returns why no window can be shown (no display named,
/// a display with no server behind it, or only SDL's offscreen driver), or an empty string
/// when video is up for a window; the caller then owns one SDL_INIT_VIDEO reference.
std::string openDisplay();

/// Names SDL's audio driver where SDL would otherwise try devices that are not there (and
/// fill the console with their errors): the dummy driver for a headless run, or when no sound
/// card or sound server can be found. A driver named in SDL_AUDIODRIVER is kept. Returns the
/// line to tell the player, or an empty string when there is nothing to tell.
std::string chooseAudioDriver(bool headless);
