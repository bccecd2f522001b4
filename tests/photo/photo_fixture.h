#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/screen_registry.h"
#include "front_screens/front_screens_fixture.h"
#include "render/render_fixture.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "screens/dressup/dress_up.h"
#include "screens/photo/photo_view.h"

/// Opens the photo view the ways a player does and reads what it saves.
class PhotoTest : public FrontScreensTest {
protected:
    using Worn = photo_view_playarea::Worn;
    using PopupButton = photo_view_playarea::PopupButton;
    using Picture = render_test::Picture;

    /// The outfit as the six hand-off values, in the order dress, hair, earring, necklace,
    /// bracelet, shoes.
    struct Outfit {
        std::int32_t dress, hair, earring, necklace, bracelet, shoes;
    };

    /// Launch, play, and the chooser's photo tile, with `leftover` in the hand-off values as an
    /// earlier dress-up visit would leave them.
    photo_view_playarea* openFromChooser(const Outfit& leftover = {10, 10, 10, 10, 10, 10}) {
        if (!bootToMainMenu()) return nullptr;
        step("press play");
        auto* chooser = runUntil<level_screen>(0.1);
        if (!chooser) return nullptr;
        handOver(leftover);
        step("open the photo tile");
        return runUntil<photo_view_playarea>(1.2);
    }

    /// Stands for a dress-up visit: the outfit handed over, then the photo view's scene.
    photo_view_playarea* openHandedOver(const Outfit& outfit) {
        if (!bootToMainMenu()) return nullptr;
        handOver(outfit);
        engine().replaceScene(sceneFor(ScreenId::Photo));
        return runUntil<photo_view_playarea>(0.1);
    }

    /// As the dress-up's "Next.png" hands over with every category chosen: the six values,
    /// and the outfit as the dress-up shows it.
    static void handOver(const Outfit& outfit) {
        pass_dress_count = outfit.dress;
        pass_hair_count = outfit.hair;
        pass_earing_count = outfit.earring;
        pass_neckles_count = outfit.necklace;
        pass_braclate_count = outfit.bracelet;
        pass_shoes_count = outfit.shoes;
        using Category = Dressup_playarea::Category;
        // In the photo view's order of the layers.
        const std::pair<Category, std::int32_t> layers[] = {
            {Category::Shoes, outfit.shoes},       {Category::Dress, outfit.dress},
            {Category::Necklace, outfit.necklace}, {Category::Hair, outfit.hair},
            {Category::Earring, outfit.earring},   {Category::Bracelet, outfit.bracelet}};
        static_assert(std::size(layers) == HandedOutfit::kLayers);
        handedOutfit.handedOver = true;
        for (std::size_t i = 0; i < HandedOutfit::kLayers; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, Dressup_playarea::row(layers[i].first).wornPattern,
                          layers[i].second);
            handedOutfit.pictures[i] = name;
        }
    }

    /// The photo view's settings panel (the one `Setting_Playarea1` names).
    static SettingsPanel* panelOf(photo_view_playarea* photo) {
        for (const auto& child : photo->children()) {
            if (auto* p = dynamic_cast<SettingsPanel*>(child.get())) return p;
        }
        return nullptr;
    }

    /// A picture of the window as the player sees it now.
    std::string windowShot(const std::string& name) {
        replay("shot " + name);
        return dataDir() + name;
    }
    std::string savedPhoto() const { return dataDir() + "Image_Save.png"; }

    /// The camera tap, and the frames until the popup is built.
    void takePhoto(photo_view_playarea* photo) {
        tapDrawn(photo->cameraButton());
        frame();
    }

    static eng::Rect grown(eng::Rect r, float by) {
        return {r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by};
    }

    /// The share of pixels that look alike in `a` and `b`, among those whose centre lies in
    /// one of `within` (the whole picture when empty) and in none of `except`. Rectangles are
    /// window rectangles in design units.
    static double shareAlike(const Picture& a, const Picture& b,
                             const std::vector<eng::Rect>& within,
                             const std::vector<eng::Rect>& except = {}) {
        const auto inAny = [](const std::vector<eng::Rect>& rects, eng::Vec2 p) {
            for (const auto& r : rects) {
                if (r.containsPoint(p)) return true;
            }
            return false;
        };
        long counted = 0;
        long alike = 0;
        for (int row = 0; row < a.height() && row < b.height(); ++row) {
            for (int col = 0; col < a.width() && col < b.width(); ++col) {
                const eng::Vec2 p{float(col) + 0.5f, float(a.height() - row) - 0.5f};
                if ((!within.empty() && !inAny(within, p)) || inAny(except, p)) continue;
                ++counted;
                const eng::Color4B x = a.at(col, row);
                const eng::Color4B y = b.at(col, row);
                if (std::abs(x.r - y.r) <= 10 && std::abs(x.g - y.g) <= 10 &&
                    std::abs(x.b - y.b) <= 10 && std::abs(x.a - y.a) <= 10) {
                    ++alike;
                }
            }
        }
        return counted ? double(alike) / double(counted) : 0.0;
    }
};
