// Replay scripts: the reader, and the player over a driver that checks what it is told.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/replay_script.h"
#include "fuzz_support.h"

namespace {

class CheckingDriver : public eng::ReplayDriver {
public:
    void advance(double seconds) override { check(seconds >= 0 && std::isfinite(seconds)); }
    void touchDown(eng::Vec2 p) override { checkPoint(p); }
    void touchMove(eng::Vec2 p) override { checkPoint(p); }
    void touchUp(eng::Vec2 p) override { checkPoint(p); }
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
    static void checkPoint(eng::Vec2 p) { check(std::isfinite(p.x) && std::isfinite(p.y)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    const auto script =
        eng::parseReplayScript(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckingDriver driver;
    if (eng::runReplay(script, driver) != script.commands.size()) __builtin_trap();
    return 0;
}
