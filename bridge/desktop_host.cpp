/*
 * Stands in for the phone's host activity on a desktop. Each request is written to the log and
 * reported as handled, whatever its name. Only the exit dialog does more: unless the host is
 * headless, it opens a message box over the game window, and a yes queues an SDL quit event.
 */
#include "bridge/desktop_host.h"

#include <SDL.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace bridge {
namespace {

// Null while there is no engine or render view; the exit question is then skipped.
SDL_Window* gameWindow() {
    eng::Engine* engine = eng::Engine::instance();
    if (!engine || !engine->renderView()) return nullptr;
    return engine->renderView()->window();
}

/// The phone host's "leave the game?" question; yes ends the run as closing the window does.
void askToLeave(SDL_Window* parent) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_INFORMATION, parent,  "Miravelle", "Do you want to leave the game?",
        SDL_arraysize(buttons),     buttons, nullptr};
    // Only an explicit Yes, button id 1, leaves the game.
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        eng::platformLog("W", "host", SDL_GetError());
        return;
    }
    if (pressed != 1) return;
    // SDL copies the event into its queue, so a local is enough.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

bool DesktopHost::callStatic(const char* className, const char* method, const char* signature,
                             std::optional<std::int64_t> argument) {
    if (!className || !method || !signature) return false;
    char line[256];
    if (argument) {
        std::snprintf(line, sizeof line, "%s(%" PRId64 ")", method, *argument);
    } else {
        std::snprintf(line, sizeof line, "%s()", method);
    }
    // A score of 1200 is logged as "Submit_Score(1200)". This comes before the dialog, which
    // blocks until it is answered.
    eng::platformLog("I", "host", line);

    if (std::strcmp(method, "extiDialog") == 0 && !m_headless) {
        if (SDL_Window* window = gameWindow()) askToLeave(window);
    }
    // Callers act on this: it is what lets showAd and hideAd update the banner flag on a desktop.
    return true;
}

}  // namespace bridge
