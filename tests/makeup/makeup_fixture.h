#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/globals.h"
#include "screens/chooser/chooser.h"
#include "screens/front/main_menu.h"
#include "screens/makeup/makeup_screen.h"
#include "support/game_fixture.h"

/// Boots the game, walks to the makeup screen through the menu and the chooser, and taps the
/// makeup's controls where they are drawn and where its touch handler takes them.
class MakeupTest : public GameTest {
public:
    using Makeup = Makeup_screen_playarea;

    /// Category indices, in the order the screen tests them.
    enum Category {
        Lens,
        Hair,
        EyeLash,
        EyeShadow,
        Lips,
        Blusher,
        Earing,
        Neckles,
        Bindi,
        NoseRing
    };

    /// Runs frames until a T is the running screen (at most `seconds`); null if it never is.
    template <class T>
    T* runUntil(double seconds) {
        for (double t = 0; t < seconds && !screen<T>(); t += 1.0 / 60.0) frame();
        return screen<T>();
    }

    /// Boots and plays menu → chooser → makeup tile; null when the makeup never runs.
    Makeup* openMakeup() {
        boot();
        auto* menu = runUntil<HelloWorld>(3.0);
        if (!menu) return nullptr;
        step("press play");
        auto* chooser = runUntil<level_screen>(0.2);
        if (!chooser) return nullptr;
        step("open the makeup tile");
        m_makeup = runUntil<Makeup>(1.2);
        return m_makeup;
    }

    /// The window rectangle in which `node` is drawn.
    static eng::Rect drawnRect(const eng::Node* node) {
        const eng::Size s = node->contentSize();
        const eng::Vec2 a = node->convertToWorldSpace({0, 0});
        const eng::Vec2 b = node->convertToWorldSpace({s.width, s.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    /// Whether any part of `node` is drawn inside the window.
    static bool inView(const eng::Node* node) {
        const eng::Rect r = drawnRect(node);
        return r.maxX() > 0 && r.minX() < 768 && r.maxY() > 0 && r.minY() < 1024 &&
               r.size.width > 0 && r.size.height > 0;
    }

    /// A window point inside the window and where `node` is drawn that the screen's own test
    /// (the window point with `shift` added from `shiftFrom` up, against the node's box in the
    /// layer) takes for `node` and for none of `others`; none when there is no such point.
    static std::optional<eng::Vec2> drawnAndHit(const eng::Node* node,
                                                const std::vector<const eng::Node*>& others = {},
                                                float shift = 44.0f, float shiftFrom = 512.0f) {
        const eng::Rect drawn = drawnRect(node);
        const eng::Rect box = node->boundingBox();
        const float x0 = std::max({drawn.minX(), box.minX(), 0.0f});
        const float x1 = std::min({drawn.maxX(), box.maxX(), 768.0f});
        if (x0 > x1) return std::nullopt;
        const float x = (x0 + x1) / 2;
        struct Range {
            float low, high, shift;
        };
        // Window heights below shiftFrom are tested as they are, those above it shifted.
        std::vector<Range> ranges{{std::max({drawn.minY(), box.minY(), 0.0f}),
                                   std::min({drawn.maxY(), box.maxY(), shiftFrom - 0.01f}), 0.0f},
                                  {std::max({drawn.minY(), box.minY() - shift, shiftFrom}),
                                   std::min({drawn.maxY(), box.maxY() - shift, 1024.0f}), shift}};
        for (const eng::Node* other : others) {
            const eng::Rect o = other->boundingBox();
            if (x < o.minX() || x > o.maxX()) continue;
            std::vector<Range> left;
            for (const Range& r : ranges) {
                left.push_back({r.low, std::min(r.high, o.minY() - r.shift - 0.01f), r.shift});
                left.push_back({std::max(r.low, o.maxY() - r.shift + 0.01f), r.high, r.shift});
            }
            ranges = left;
        }
        const Range* best = nullptr;
        for (const Range& r : ranges) {
            if (r.low <= r.high && (!best || r.high - r.low > best->high - best->low)) best = &r;
        }
        if (!best) return std::nullopt;
        return eng::Vec2{x, (best->low + best->high) / 2};
    }

    /// Taps `node` where it is drawn and taken, away from the boxes of `others`.
    void tapControl(const eng::Node* node, const std::vector<const eng::Node*>& others = {}) {
        ASSERT_NE(node, nullptr);
        const auto point = drawnAndHit(node, others);
        ASSERT_TRUE(point) << "no drawn point of the control answers a touch";
        tap(*point);
    }

    /// The page buttons of the side panel, which the bar's arrows must keep clear of.
    std::vector<const eng::Node*> pageButtons() const {
        return {m_makeup->pageForwardButton(), m_makeup->pageBackButton()};
    }

    /// Taps the bar's arrows until it shows `page`.
    void pageBarTo(int page) {
        for (int guard = 0; guard < 8 && m_makeup->barPage() != page; ++guard) {
            auto* arrow =
                m_makeup->barPage() < page ? m_makeup->nextArrow() : m_makeup->backArrow();
            tapControl(arrow, pageButtons());
        }
        ASSERT_EQ(m_makeup->barPage(), page);
    }

    /// Pages the bar to the category, taps its button and waits until its thumbnails are in.
    void openCategory(int index) {
        pageBarTo(Makeup::category(index).barPage);
        tapControl(m_makeup->categoryButton(index));
        ASSERT_EQ(m_makeup->openFlag(index), 1);
        advance(0.85);
    }

    /// Opens the category and shows its thumbnails at rest a page at a time, items 1 to 5 and
    /// then 6 to 10, calling `onPage` with the first item shown.
    template <class OnPage>
    void forEachPanelPage(int index, OnPage onPage) {
        openCategory(index);
        onPage(1);
        tapControl(m_makeup->pageForwardButton());
        advance(0.85);
        onPage(6);
    }

    /// The keys of the categories whose buttons are in view.
    std::set<std::string> buttonsInView() const {
        std::set<std::string> keys;
        for (int i = 0; i < Makeup::kCategoryCount; ++i) {
            if (inView(m_makeup->categoryButton(i))) keys.insert(Makeup::category(i).key);
        }
        return keys;
    }

    /// Every thumbnail in view, as "key n".
    std::set<std::string> thumbnailsInView() const {
        std::set<std::string> shown;
        for (int i = 0; i < Makeup::kCategoryCount; ++i) {
            for (int n = 1; n <= Makeup::kItemCount; ++n) {
                if (inView(m_makeup->thumbnail(i, n))) {
                    shown.insert(std::string(Makeup::category(i).key) + " " + std::to_string(n));
                }
            }
        }
        return shown;
    }

    Makeup* m_makeup = nullptr;
};
