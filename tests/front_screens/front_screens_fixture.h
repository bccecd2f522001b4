#pragma once

#include <algorithm>
#include <filesystem>

#include "screens/front/main_menu.h"
#include "support/game_fixture.h"

/// Boots to the front screens and finds where their controls are drawn.
class FrontScreensTest : public GameTest {
protected:
    /// Runs frames until a T is the running screen (at most `seconds`); null if it never is.
    template <class T>
    T* runUntil(double seconds = 3.0) {
        for (double t = 0; t < seconds && !screen<T>(); t += 1.0 / 60.0) frame();
        return screen<T>();
    }

    /// Boots with a fresh writable directory and log and runs the splash out.
    HelloWorld* bootToMainMenu(const Boot& settings = {}) {
        std::filesystem::remove(dataDir() + "store.txt");
        clearLog();
        boot(settings);
        return runUntil<HelloWorld>();
    }

    /// The window rectangle in which `node` is drawn.
    static eng::Rect drawnRect(const eng::Node* node) {
        const eng::Size s = node->contentSize();
        const eng::Vec2 corners[] = {node->convertToWorldSpace({0, 0}),
                                     node->convertToWorldSpace({s.width, s.height})};
        const float x0 = std::min(corners[0].x, corners[1].x);
        const float y0 = std::min(corners[0].y, corners[1].y);
        return {x0, y0, std::abs(corners[1].x - corners[0].x),
                std::abs(corners[1].y - corners[0].y)};
    }

    /// A point where `node` is drawn that the screen's own hit test (window point + `shiftY`
    /// against the box in the screen's coordinates) also takes for `node`: the middle of
    /// the drawn part that the test accepts.
    static eng::Vec2 drawnAndHit(const eng::Node* node, float shiftY) {
        const eng::Rect drawn = drawnRect(node);
        const eng::Rect box = node->boundingBox();
        const float low = std::max(drawn.minY(), box.minY() - shiftY);
        const float high = std::min(drawn.maxY(), box.maxY() - shiftY);
        EXPECT_LT(low, high) << "no drawn point of the control answers a touch";
        return {drawn.midX(), (low + high) / 2};
    }
};
