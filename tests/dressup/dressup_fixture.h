#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/globals.h"
#include "front_screens/front_screens_fixture.h"
#include "screens/chooser/chooser.h"
#include "screens/dressup/dress_up.h"

/// Plays into the dress-up screen through the chooser and taps its controls where they are
/// drawn.
class DressupTest : public FrontScreensTest {
protected:
    using Category = Dressup_playarea::Category;

    /// Boots, plays to the chooser and opens the dress-up from its tile; the category buttons
    /// have slid in when it returns.
    Dressup_playarea* openDressup() {
        auto* menu = bootToMainMenu();
        if (!menu) return nullptr;
        step("press play");
        auto* chooser = runUntil<level_screen>(0.1);
        return chooser ? enterFrom(chooser) : nullptr;
    }

    /// The chooser's dress-up tile, the 1 s until the activity starts and its buttons' slide.
    Dressup_playarea* enterFrom(level_screen* chooser) {
        if (screen<level_screen>() != chooser) return nullptr;
        step("open the dress-up tile");
        auto* dressup = runUntil<Dressup_playarea>(1.2);
        advance(0.55);
        return dressup;
    }

    /// A point where `node` is drawn that the screen's own test (the window point, 44 higher
    /// from y 512 up, against the node's box in the squeezed layer) also takes for `node`:
    /// the middle of the drawn heights that answer.
    eng::Vec2 answeringPoint(const eng::Node* node) {
        const eng::Rect drawn = drawnRect(node);
        const eng::Rect box = node->boundingBox();
        std::vector<float> answering;
        for (float y = drawn.minY(); y <= drawn.maxY(); y += 0.5f) {
            const float tested = y >= 512.0f ? y + 44.0f : y;
            if (box.containsPoint({box.midX(), tested})) answering.push_back(y);
        }
        EXPECT_FALSE(answering.empty()) << "no drawn point of the control answers a touch";
        if (answering.empty()) return {drawn.midX(), drawn.midY()};
        return {drawn.midX(), answering[answering.size() / 2]};
    }
    void tapControl(const eng::Node* node) { tap(answeringPoint(node)); }

    static bool inWindow(const eng::Node* node) {
        const eng::Rect r = drawnRect(node);
        return r.maxX() > 0 && r.minX() < 768 && r.maxY() > 0 && r.minY() < 1024;
    }

    /// Opens `category` unless it is open, and waits out its slide and input lock.
    void open(Dressup_playarea* d, Category category) {
        if (d->isOpen(category)) return;
        tapControl(d->categoryButton(category));
        advance(1.05);
    }
    /// Turns the side panel to the page that shows `item` when it shows the other one.
    void showPageOf(Dressup_playarea* d, int item) {
        if (item > 5 && d->panelPage() == 0) tapControl(d->pageForwardButton());
        if (item <= 5 && d->panelPage() == 1) tapControl(d->pageBackButton());
        advance(0.85);
    }
    /// Opens the category, shows the item's page, taps its thumbnail and waits out the
    /// reaction's input lock.
    void choose(Dressup_playarea* d, Category category, int item) {
        open(d, category);
        showPageOf(d, item);
        tapControl(d->thumbnail(category, item));
        advance(1.05);
    }

    static std::string wornPicture(Category category, int item) {
        static const char* const kPatterns[] = {"Hair-%d_Use.png",     "Dress %d_Use.png",
                                                "Earing-%d_Use.png",   "Neckless-%d_Use.png",
                                                "Braclate %d_Use.png", "Shoe %d_use.png"};
        char name[64];
        std::snprintf(name, sizeof name, kPatterns[static_cast<int>(category)], item);
        return name;
    }

    /// The hand-off globals in the order dress, hair, earring, necklace, bracelet, shoes.
    static std::vector<int> handOff() {
        return {pass_dress_count,   pass_hair_count,     pass_earing_count,
                pass_neckles_count, pass_braclate_count, pass_shoes_count};
    }
    static void setHandOff(int value) {
        pass_dress_count = pass_hair_count = pass_earing_count = value;
        pass_neckles_count = pass_braclate_count = pass_shoes_count = value;
    }

    /// The hand-off lines of the log, in order.
    std::vector<std::string> handOffLines() const {
        std::vector<std::string> out;
        for (const std::string& line : logLines()) {
            if (line.find(" for photoview=") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    int reactionCount() const { return logCount("case1") + logCount("case2") + logCount("case3"); }
    ScreenId runningScreenId() {
        auto* s = screen<Screen>();
        return s ? s->options().id : ScreenId::Splash;
    }
};
