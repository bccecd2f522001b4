// A replay script as the steps a page test takes: the same reader and the same frame
// arithmetic as the native runner's replays, so that the page's real touches fall on the
// same game frames as the runner's and their shots can be compared.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/fixed_step_driver.h"
#include "engine/core/replay_script.h"

namespace {

/// Plays a script without stepping anything: it writes down each frame, touch, key and shot
/// as one JSON step, frames that follow one another as one count.
class PlanDriver final : public eng::FixedStepDriver {
public:
    explicit PlanDriver(eng::Engine& engine) : FixedStepDriver(engine, {}) {}

    void touchDown(eng::Vec2 point, int finger) override { add("down", point, finger); }
    void touchMove(eng::Vec2 point, int finger) override { add("move", point, finger); }
    void touchUp(eng::Vec2 point, int finger) override { add("up", point, finger); }
    void backKey() override { add("\"back\""); }
    void background() override { add("\"background\""); }
    void foreground() override { add("\"foreground\""); }
    void shot(const std::string& name) override {
        // Shot names are plain file names ending in .png (the reader refuses anything else).
        add("{\"shot\":\"" + name + "\"}");
    }

    std::string json() {
        flushFrames();
        return "[" + m_steps + "]";
    }

protected:
    void frame() override { ++m_frames; }

private:
    void flushFrames() {
        if (m_frames == 0) return;
        append("{\"frames\":" + std::to_string(m_frames) + "}");
        m_frames = 0;
    }
    // The first finger's steps keep two numbers; another finger's carry its number third.
    void add(const char* kind, eng::Vec2 point, int finger) {
        char step[112];
        if (finger == 0) {
            std::snprintf(step, sizeof step, "{\"%s\":[%.9g,%.9g]}", kind, double(point.x),
                          double(point.y));
        } else {
            std::snprintf(step, sizeof step, "{\"%s\":[%.9g,%.9g,%d]}", kind, double(point.x),
                          double(point.y), finger);
        }
        add(std::string(step));
    }
    void add(const std::string& step) {
        flushFrames();
        append(step);
    }
    void append(const std::string& step) {
        if (!m_steps.empty()) m_steps += ',';
        m_steps += step;
    }

    std::string m_steps;
    int m_frames = 0;
};

}  // namespace

/// The steps of `script` as JSON: [{"frames":N}, {"down":[x,y]}, "back", {"shot":"a.png"}...];
/// null when it has unreadable lines. The caller frees the text.
extern "C" EMSCRIPTEN_KEEPALIVE char* web_replay_plan(const char* script) {
    const eng::ReplayScript parsed = eng::parseReplayScript(std::string_view(script));
    if (!parsed.errors.empty()) return nullptr;
    PlanDriver driver(eng::Engine::get());
    eng::runReplay(parsed, driver);
    const std::string json = driver.json();
    char* text = static_cast<char*>(std::malloc(json.size() + 1));
    if (text) std::memcpy(text, json.c_str(), json.size() + 1);
    return text;
}
