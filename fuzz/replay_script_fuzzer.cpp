// Replay scripts: the reader and its named steps, what its errors show, and the player over a
// driver that checks what it is told.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/replay_script.h"
#include "fuzz_support.h"

namespace {

class CheckingDriver : public eng::ReplayDriver {
public:
    void advance(double seconds) override { check(seconds >= 0 && std::isfinite(seconds)); }
    void touchDown(eng::Vec2 p, int finger) override { checkPoint(p, finger); }
    void touchMove(eng::Vec2 p, int finger) override { checkPoint(p, finger); }
    void touchUp(eng::Vec2 p, int finger) override { checkPoint(p, finger); }
    void backKey() override {}
    void background() override {}
    void foreground() override {}
    void shot(const std::string& name) override {
        check(!name.empty() && name.find('/') == std::string::npos);
    }

private:
    static void check(bool ok) {
        if (!ok) __builtin_trap();
    }
    static void checkPoint(eng::Vec2 p, int finger) {
        check(std::isfinite(p.x) && std::isfinite(p.y) && finger >= 0 &&
              finger < eng::kMaxReplayFingers);
    }
};

// Named steps as a game installs them, with one that names itself and one the seeds use.
constexpr eng::ReplayStep kSteps[] = {
    {"press play", "tap 384 246.8"},
    {"open the spa tile", "step press play\nwait 1.2\ntap 194 697.3"},
    {"itself", "step itself"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    eng::setReplaySteps(kSteps);
    const auto script =
        eng::parseReplayScript(std::string_view(reinterpret_cast<const char*>(data), size));
    // What an error quotes of the script is short and printable, whatever the script holds.
    for (const std::string& error : script.errors) {
        if (error.size() > 400) __builtin_trap();
        for (const char c : error) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
                __builtin_trap();
            }
        }
    }
    if (script.errors.size() > eng::kMaxReplayErrors + 1) __builtin_trap();
    CheckingDriver driver;
    if (eng::runReplay(script, driver) != script.commands.size()) __builtin_trap();
    return 0;
}
