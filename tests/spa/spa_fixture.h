#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "front_screens/front_screens_fixture.h"
#include "screens/spa/spa_screen.h"

/// Reaches a spa step by playing the whole-spa visit script up to it, and holds tools the way
/// a finger does: down on an icon where it is drawn, moves, up.
class SpaTest : public FrontScreensTest {
protected:
    using Spa = spa_screen_playarea;

    static constexpr const char* kVisit = MIRAVELLE_SOURCE_DIR "/tests/spa/spa_visit.replay";

    /// Boots and plays the whole-spa visit script up to its "# expect: <expectation>" line.
    Spa* playUntil(const std::string& expectation) {
        boot();
        if (!replayUntil(kVisit, expectation)) return nullptr;
        auto* spa = screen<Spa>();
        EXPECT_NE(spa, nullptr) << "the spa runs at '" << expectation << "'";
        return spa;
    }
    Spa* openSpa() { return playUntil("step 1"); }

    /// Puts a finger down on `node` where it is drawn.
    void hold(const eng::Node* node) {
        const eng::Vec2 p = drawnCentre(node);
        down(p.x, p.y);
        frame();
        m_finger = p;
    }
    void moveFinger(eng::Vec2 p) {
        move(p.x, p.y);
        frame();
        m_finger = p;
    }
    void lift() {
        up(m_finger.x, m_finger.y);
        frame();
    }
    /// Passes the held tool once over every drop, a frame a drop, the finger `offset` from
    /// each: across the forehead, down the nose, round the cheeks and back up.
    void wipeOnce(const Spa* spa, eng::Vec2 offset = {}) {
        constexpr std::size_t kDropTour[] = {0, 1, 2, 9, 8, 7, 6, 5, 4, 3};
        for (std::size_t k : kDropTour) moveFinger(spa->water_drops[k]->position() + offset);
    }
    /// Lifts the finger at once, in the step's lock; the release is heard as the lock ends
    /// and moves the spa on.
    void releaseAfterLock() {
        lift();
        advance(1.05);
    }

    /// Advances until `seconds` after the engine time `from`.
    void advanceTo(double from, double seconds) {
        advance(std::max(0.0, from + seconds - engine().time()));
    }

    bool inputOn() { return engine().dispatcher().isEnabled(); }

    /// Sound effects since the last audio().clear(): a file for each one played, "stop all"
    /// for each stop of every effect.
    std::vector<std::string> effectCalls() {
        std::vector<std::string> calls;
        for (const auto& call : audio().calls()) {
            if (call.what == "playEffect") calls.push_back(call.file);
            if (call.what == "stopAllEffects") calls.push_back("stop all");
        }
        return calls;
    }
    int stopAllCount() {
        const auto calls = effectCalls();
        return int(std::count(calls.begin(), calls.end(), "stop all"));
    }

    eng::Vec2 m_finger;
};
