#include "desktop/desktop_host.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace bridge {
namespace {

SDL_Window* gameWindow() {
    eng::Engine* engine = eng::Engine::instance();
    if (!engine || !engine->renderView()) return nullptr;
    return engine->renderView()->window();
}

/// The phone host's "leave the game?" question; yes ends the run as closing the window does.
/// It is asked on a thread of its own: as on a phone, the game goes on while it is open.
void askToLeave(SDL_Window* parent) {
    static std::atomic<bool> asking{false};
    if (asking.exchange(true)) return;  // one question at a time, as a phone shows one dialog
    std::thread([parent] {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        };
        // On Linux SDL shows the box from a process of its own, so this thread may name the
        // game's window as its parent.
        const SDL_MessageBoxData box{
            SDL_MESSAGEBOX_INFORMATION, parent,  "Miravelle", "Do you want to leave the game?",
            SDL_arraysize(buttons),     buttons, nullptr};
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            eng::platformLog("W", "host", SDL_GetError());
        } else if (pressed == 1) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        asking = false;
    }).detach();
}

}  // namespace

bool DesktopHost::callStatic(const char* className, const char* method, const char* signature,
                             std::optional<std::int64_t> argument) {
    if (!className || !method || !signature) return false;
    eng::platformLog("I", "host", requestLine(method, argument).c_str());

    if (std::strcmp(method, "extiDialog") == 0 && !m_headless) {
        if (SDL_Window* window = gameWindow()) askToLeave(window);
    }
    return true;
}

}  // namespace bridge
