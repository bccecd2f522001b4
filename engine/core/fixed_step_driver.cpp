#include "engine/core/fixed_step_driver.h"

#include <filesystem>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {

namespace {
constexpr double kFixedStep = 1.0 / 60.0;
}

FixedStepDriver::FixedStepDriver(Engine& engine, std::string shotDir)
    : m_engine(engine), m_shotDir(std::move(shotDir)) {}

void FixedStepDriver::advance(double seconds) {
    // Time is kept to the nearest whole frame, carrying the remainder to the next advance.
    m_pendingSeconds += seconds;
    while (m_pendingSeconds > kFixedStep * 0.5) {
        frame();
        m_pendingSeconds -= kFixedStep;
    }
}

void FixedStepDriver::frame() {
    m_engine.step(kFixedStep);
}

void FixedStepDriver::touchDown(Vec2 point) {
    m_engine.queueTouchBegan(0, point);
}
void FixedStepDriver::touchMove(Vec2 point) {
    m_engine.queueTouchMoved(0, point);
}
void FixedStepDriver::touchUp(Vec2 point) {
    m_engine.queueTouchEnded(0, point);
}
void FixedStepDriver::backKey() {
    m_engine.queueBackKey();
}

void FixedStepDriver::background() {
    if (auto* app = Application::instance()) {
        app->enteredBackground();
    } else {
        m_engine.stopLoop();
    }
}

void FixedStepDriver::foreground() {
    if (auto* app = Application::instance()) {
        app->willEnterForeground();
    } else {
        m_engine.startLoop();
    }
}

void FixedStepDriver::shot(const std::string& name) {
    std::error_code error;
    if (!m_shotDir.empty()) std::filesystem::create_directories(m_shotDir, error);
    const std::string path = (std::filesystem::path(m_shotDir) / name).string();
    if (m_engine.saveScreenshot(path)) {
        log("saved %s", path.c_str());
    } else {
        logWarning("could not save the shot %s", path.c_str());
        m_shotsSaved = false;
    }
}

bool FixedStepDriver::playFile(const std::string& path) {
    const auto bytes = readFile(path);
    if (!bytes) {
        logWarning("cannot read the replay script %s", path.c_str());
        return false;
    }
    const auto script = parseReplayScript(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    for (const std::string& problem : script.errors) {
        logWarning("%s: %s", path.c_str(), problem.c_str());
    }
    runReplay(script, *this);
    return script.errors.empty();
}

}  // namespace eng
