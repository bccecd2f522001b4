#include "engine/core/fixed_step_driver.h"

#include <filesystem>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/png_saver.h"

namespace eng {

namespace {
constexpr double kFixedStep = 1.0 / 60.0;
}

FixedStepDriver::FixedStepDriver(Engine& engine, std::string shotDir)
    : m_engine(engine), m_shotDir(std::move(shotDir)) {}

void FixedStepDriver::advance(double seconds) {
    // A frame must shorten what is left, or the loop below would never end.
    if (!(seconds >= 0.0) || seconds - kFixedStep == seconds) {
        logWarning("advance by %g seconds refused: it could never finish", seconds);
        return;
    }
    // Time is kept to the nearest whole frame, carrying the remainder to the next advance.
    m_pendingSeconds += seconds;
    while (m_pendingSeconds > kFixedStep * 0.5 && !stopRequested()) {
        frame();
        m_pendingSeconds -= kFixedStep;
    }
}

void FixedStepDriver::frame() {
    if (m_waitsForSaves) m_engine.saves().finish();
    m_engine.step(kFixedStep);
    ++m_framesStepped;
    if (m_drawInterval > 0 && m_framesStepped % std::uint64_t(m_drawInterval) == 0) {
        m_engine.drawFrame();
    }
}

void FixedStepDriver::drawOneFrameIn(int frames) {
    m_drawInterval = frames > 0 ? frames : 0;
    m_engine.setDrawEveryFrame(false);
}

// A finger is a touch of its own, numbered as a phone's host numbers them.
void FixedStepDriver::touchDown(Vec2 point, int finger) {
    m_engine.queueTouchBegan(finger, point);
}
void FixedStepDriver::touchMove(Vec2 point, int finger) {
    m_engine.queueTouchMoved(finger, point);
}
void FixedStepDriver::touchUp(Vec2 point, int finger) {
    m_engine.queueTouchEnded(finger, point);
}
void FixedStepDriver::backKey() {
    m_engine.queueBackKey();
}

void FixedStepDriver::background() {
    m_engine.enterBackground();
}

void FixedStepDriver::foreground() {
    m_engine.enterForeground();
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
    // Read no further than a script may go, whatever the file (or a pipe) holds.
    const FileContents file = readFileContents(path, kMaxReplayScriptBytes);
    if (!file.read()) {
        logWarning("cannot read the replay script %s: %s", path.c_str(), file.reason.c_str());
        return false;
    }
    return playText(path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()),
                                           file.bytes.size()));
}

bool FixedStepDriver::playText(const std::string& name, std::string_view text) {
    const auto script = parseReplayScript(text);
    for (const std::string& problem : script.errors) {
        logWarning("%s: %s", name.c_str(), problem.c_str());
    }
    runReplay(script, *this);
    return script.errors.empty();
}

}  // namespace eng
