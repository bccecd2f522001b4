/*
 * Finds out, before a window or sound is opened, whether SDL has a real display and audio device
 * to work with. Both public functions heed a driver named in the environment, and both answer with
 * text in which empty means nothing to report. chooseAudioDriver works by changing this process's
 * environment, so it has to run before SDL's audio starts.
 */
#include "desktop/devices.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isHeadlessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

bool exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// A sound server's socket, or a sound card's playback device.
bool soundDeviceFound() {
    if (!environment("PULSE_SERVER").empty()) return true;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() &&
        (exists(runtime + "/pulse/native") || exists(runtime + "/pipewire-0"))) {
        return true;
    }
    std::error_code error;
    // The constructor and increment both report through the error code instead of throwing, so a
    // machine without /dev/snd simply finds no card.
    for (std::filesystem::directory_iterator it("/dev/snd", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Playback devices end in p, as in pcmC0D0p; pcmC0D0c is a capture device and doesn't
        // count.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

}  // namespace

std::string openDisplay() {
    const std::string named = environment("SDL_VIDEODRIVER");
    if (isHeadlessDriver(named)) return "SDL_VIDEODRIVER is " + named;
    const std::string x11 = environment("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (named.empty()) {
        if (x11.empty() && wayland.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
        // Without a compositor to talk to, probing Wayland only prints errors.
        if (wayland.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!up) {
        const std::string where =
            !wayland.empty() ? "WAYLAND_DISPLAY=" + wayland : "DISPLAY=" + x11;
        return "nothing answers at " + where + " (SDL: " + SDL_GetError() + ")";
    }
    // SDL falls back to its offscreen driver by itself, which shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || isHeadlessDriver(driver) || SDL_GetNumVideoDisplays() < 1) {
        // The driver's name is copied while video is still up, since the string is SDL's. Quitting
        // then gives back the reference taken above, so a failure leaves the caller nothing to
        // release.
        const std::string what = driver ? driver : "no";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "SDL found only its " + what + " video driver";
    }
    return {};
}

std::string chooseAudioDriver(bool headless) {
    if (!environment("SDL_AUDIODRIVER").empty()) return {};
    if (headless) {
        // The 1 means overwrite: a variable that is set but empty gets this far, and would
        // otherwise stay empty.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        return "sound is off (SDL's dummy audio driver)";
    }
    if (soundDeviceFound()) return {};
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    return "no sound card or sound server found: sound is off (SDL's dummy audio driver)";
}
