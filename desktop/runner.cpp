#include "desktop/runner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "desktop/monkey.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/render_view.h"

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
// A frame after a long stall (a debugger, a dragged window) counts as this much at most,
// so timers do not all fire at once.
constexpr double kLongestFrame = 0.25;

void sendToBackground(eng::Engine& engine) {
    if (auto* app = eng::Application::instance()) {
        app->enteredBackground();
    } else {
        engine.stopLoop();
    }
}

void bringToForeground(eng::Engine& engine) {
    if (auto* app = eng::Application::instance()) {
        app->willEnterForeground();
    } else {
        engine.startLoop();
    }
}

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

// Turns SDL's window events into the engine's touches, back key and background.
class WindowInput {
public:
    explicit WindowInput(eng::Engine& engine) : m_engine(engine) {}

    bool quitRequested() const { return m_quit; }

    /// Handles every pending event; with `playerInput` false only quitting and the window's
    /// own state count (a replay is playing).
    void pump(bool playerInput) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, playerInput);
    }

private:
    void handle(const SDL_Event& event, bool playerInput) {
        switch (event.type) {
            case SDL_QUIT:
                m_quit = true;
                return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) setBackground(true);
                if (event.window.event == SDL_WINDOWEVENT_RESTORED) setBackground(false);
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                setBackground(true);
                return;
            case SDL_APP_DIDENTERFOREGROUND:
                setBackground(false);
                return;
            default:
                break;
        }
        if (playerInput) handleInput(event);
    }

    void handleInput(const SDL_Event& event) {
        eng::RenderView* view = m_engine.renderView();
        if (!view) return;
        switch (event.type) {
            // Mouse events that SDL made up from a finger are dropped: the finger events
            // below already carry that touch.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which == SDL_TOUCH_MOUSEID ||
                    event.button.button != SDL_BUTTON_LEFT || m_finger) {
                    return;
                }
                m_mouseDown = true;
                m_engine.queueTouchBegan(
                    0, view->pixelToDesign(float(event.button.x), float(event.button.y)));
                return;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return;
                m_engine.queueTouchMoved(
                    0, view->pixelToDesign(float(event.motion.x), float(event.motion.y)));
                return;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID ||
                    event.button.button != SDL_BUTTON_LEFT || !m_mouseDown) {
                    return;
                }
                m_mouseDown = false;
                m_engine.queueTouchEnded(
                    0, view->pixelToDesign(float(event.button.x), float(event.button.y)));
                return;
            // One finger at a time, as the game is single-touch.
            case SDL_FINGERDOWN:
                if (m_finger || m_mouseDown) return;
                m_finger = true;
                m_fingerId = event.tfinger.fingerId;
                m_engine.queueTouchBegan(0, fingerPoint(*view, event.tfinger));
                return;
            case SDL_FINGERMOTION:
                if (!m_finger || event.tfinger.fingerId != m_fingerId) return;
                m_engine.queueTouchMoved(0, fingerPoint(*view, event.tfinger));
                return;
            case SDL_FINGERUP:
                if (!m_finger || event.tfinger.fingerId != m_fingerId) return;
                m_finger = false;
                m_engine.queueTouchEnded(0, fingerPoint(*view, event.tfinger));
                return;
            case SDL_KEYUP:
                if (isBackKey(event.key.keysym.sym)) m_engine.queueBackKey();
                return;
            default:
                return;
        }
    }

    static eng::Vec2 fingerPoint(const eng::RenderView& view, const SDL_TouchFingerEvent& finger) {
        // Finger positions are fractions of the window.
        int width = 0, height = 0;
        SDL_GetWindowSize(view.window(), &width, &height);
        return view.pixelToDesign(finger.x * float(width), finger.y * float(height));
    }

    void setBackground(bool background) {
        if (background == m_background) return;
        m_background = background;
        if (background) {
            sendToBackground(m_engine);
        } else {
            bringToForeground(m_engine);
        }
    }

    eng::Engine& m_engine;
    bool m_quit = false;
    bool m_background = false;
    bool m_mouseDown = false;
    bool m_finger = false;
    SDL_FingerID m_fingerId = 0;
};

// Plays a replay in the window at the speed it would happen on a phone.
class WindowDriver : public eng::FixedStepDriver {
public:
    WindowDriver(eng::Engine& engine, std::string shotDir, WindowInput& input)
        : FixedStepDriver(engine, std::move(shotDir)), m_input(input) {}

protected:
    void frame() override {
        m_input.pump(false);
        if (m_input.quitRequested()) return;
        const Uint64 start = SDL_GetPerformanceCounter();
        FixedStepDriver::frame();
        const double spent =
            double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
        if (spent < kFixedStep) SDL_Delay(Uint32((kFixedStep - spent) * 1000.0));
    }

private:
    WindowInput& m_input;
};

}  // namespace

bool playRequestedReplay(const RunnerOptions& options, eng::FixedStepDriver& driver,
                         double fallbackSeconds) {
    bool ok = true;
    if (!options.script.empty()) ok = driver.playFile(options.script);
    if (options.monkeyEvents > 0) {
        eng::runReplay(monkeyScript(options.monkeyEvents, options.seed.value_or(1)), driver);
    }
    if (options.script.empty() && options.monkeyEvents == 0 && fallbackSeconds > 0) {
        driver.advance(fallbackSeconds);
    }
    return ok;
}

int runHeadless(const RunnerOptions& options, eng::Engine& engine) {
    eng::FixedStepDriver driver(engine, options.shotDir);
    const bool played = playRequestedReplay(options, driver, 3.0);
    return played && driver.allShotsSaved() ? 0 : 1;
}

int runWindow(const RunnerOptions& options, eng::Engine& engine) {
    WindowInput input(engine);
    WindowDriver replay(engine, options.shotDir, input);
    const bool played = playRequestedReplay(options, replay, 0.0);
    if (!played) std::fprintf(stderr, "the replay had problems; the window stays open\n");

    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!input.quitRequested()) {
        input.pump(true);
        if (!engine.isLoopRunning()) {
            // In the background nothing runs, and the time spent there does not count.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = std::min(double(now - last) / frequency, kLongestFrame);
        last = now;
        engine.step(dt);
        const double interval = engine.frameInterval() > 0 ? engine.frameInterval() : kFixedStep;
        const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    return 0;
}
