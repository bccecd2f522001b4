// The pack's picture sizes are the game's hit areas. Screens are drawn squeezed about y = 512
// while most touch handlers compare the window point (some shifted up) with boxes in the
// layer's own units. These tests tap the drawn centre of every hit-tested control of the
// activities' layouts and check where the tap lands, using the sizes of the manifest (a side
// panel's thumbnail takes a tap only where its picture draws, as its box alone may reach over
// its neighbours). The
// layouts are the screens' own tables, and the squeeze and the touch shift their rows of the
// screen table. The front screens and the chooser, whose pictures are drawn in part of their
// canvas, are tapped wherever they are drawn through the running game (tests/hit_areas).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/render/picture_facts.h"
#include "game/screen_table.h"
#include "manifest_file.h"
#include "screens/dressup/dress_up.h"
#include "screens/front/main_menu.h"
#include "screens/makeup/makeup_screen.h"
#include "screens/photo/photo_view.h"
#include "screens/spa/spa_tables.h"

namespace {

/// A screen as its touch handler sees a touch: its squeeze and touch shift, and whether it
/// converts the touch into a layer of its own (the spa's strip) instead.
struct Screen {
    const char* name;
    float squeeze;
    TouchShift shift;
    bool intoLayer = false;
};

Screen screenOf(ScreenId id, const char* name, bool intoLayer = false) {
    const ScreenOptions& row = gameScreens()[static_cast<std::size_t>(id)];
    return {name, row.squeeze, row.touchShift, intoLayer};
}

struct Control {
    std::string file;
    float x, y;
    float scaleMin = 1, scaleMax = 1;  ///< the range its pulse runs through
    float scaleRest = 1;               ///< the scale it is created with
    bool topAnchored = false;          ///< anchor (0.5, 1)
    bool answersWhereDrawn = false;    ///< a thumbnail: its box and its drawing must both hold
};

Control at(std::string file, eng::Vec2 position, float scale = 1) {
    return {std::move(file), position.x, position.y, scale, scale, scale};
}

struct Box {
    float x0, y0, x1, y1;
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool meets(const Box& o) const { return !(o.x0 > x1 || o.x1 < x0 || o.y0 > y1 || o.y1 < y0); }
};

Box boxOf(const Control& c, float scale) {
    const assets::Entry* e = assets_test::entryFor(c.file);
    float w = e ? e->width * scale : 0, h = e ? e->height * scale : 0;
    float cy = c.topAnchored ? c.y - h / 2 : c.y;
    return {c.x - w / 2, cy - h / 2, c.x + w / 2, cy + h / 2};
}

/// Where the control's drawing lies: its whole picture, or the part body=X,Y,W,H (pixels from
/// the picture's top left) it is drawn in.
Box drawnOf(const Control& c, float scale) {
    const Box box = boxOf(c, scale);
    const assets::Entry* e = assets_test::entryFor(c.file);
    int x = 0, y = 0, w = 0, h = 0;
    if (!e || std::sscanf(e->option("body").c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
        return box;
    }
    return {box.x0 + x * scale, box.y1 - (y + h) * scale, box.x0 + (x + w) * scale,
            box.y1 - y * scale};
}

/// The layer height of the control's drawn centre.
float drawnCentreY(const Control& c) {
    const Box b = drawnOf(c, c.scaleRest);
    return (b.y0 + b.y1) / 2;
}

/// The point the handler tests when the player taps the control's centre as drawn.
float tapped(const Screen& s, const Control& c) {
    float drawn = 512 + (drawnCentreY(c) - 512) * s.squeeze;
    if (s.intoLayer) return 512 + (drawn - 512) / s.squeeze;
    return shiftedTouchHeight(s.shift, drawn);
}

struct Layout {
    std::string name;
    Screen screen;
    std::vector<Control> controls;
};

/// One page of a side panel's thumbnails: five of `category` from item `first`, at `heights`.
std::vector<Control> column(const side_panel::Category& category, int first,
                            const side_panel::Column& heights) {
    std::vector<Control> out;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        char name[96];
        std::snprintf(name, sizeof name, category.thumbnailPattern, first + static_cast<int>(i));
        out.push_back(at(name, {side_panel::kSlotX, heights[i]}, category.thumbnailScale));
        out.back().answersWhereDrawn = true;
    }
    return out;
}

/// The side-panel states of one category: its first page as opened, its second page, and its
/// first page again after the page-back button, each with the page button it shows.
void addPanelStates(std::vector<Layout>& out, const Screen& screen, const side_panel::Layout& panel,
                    const side_panel::Category& c) {
    using namespace side_panel;
    const std::string name = std::string(screen.name) + " " + c.thumbnailPattern;
    std::vector<Control> opened = column(c, 1, c.opened);
    opened.push_back(at(kPageForwardPicture, c.pageForwardOnOpening));
    std::vector<Control> second = column(c, kPageItems + 1, c.forward.shown);
    second.push_back(at(kPageBackPicture, panel.forward.backTo));
    std::vector<Control> again = column(c, 1, c.back.shown);
    again.push_back(at(kPageForwardPicture, panel.back.forwardTo));
    out.push_back({name + " opened", screen, opened});
    out.push_back({name + " page 2", screen, second});
    out.push_back({name + " page 1 again", screen, again});
}

/// The makeup's category bar on each page its arrows reach, forward to the last and back to
/// the first: the buttons and arrows the bar's pages move, wherever they stand in the window.
void addMakeupBar(std::vector<Layout>& out, const Screen& screen) {
    using M = Makeup_screen_playarea;
    auto movedByTheBar = [](eng::ImageNode* M::*field) {
        for (int step : {+1, -1}) {
            for (const M::BarPage& page : M::barPages(step)) {
                for (const M::Placement& p : page.placements) {
                    if (p.node == field) return true;
                }
            }
        }
        return false;
    };
    struct BarNode {
        const M::StartNode* start;
        eng::Vec2 standing;
    };
    std::vector<BarNode> bar;
    for (const M::StartNode& node : M::startNodes()) {
        if (movedByTheBar(node.field)) bar.push_back({&node, node.position});
    }
    auto addState = [&](const std::string& name) {
        Layout state{name, screen, {}};
        for (const BarNode& node : bar) {
            const eng::Vec2 p = node.standing;
            if (p.x >= 0 && p.x <= 768)
                state.controls.push_back(at(M::startPicture(*node.start), p));
        }
        out.push_back(state);
    };
    addState("makeup bar 1");
    for (int step : {+1, -1}) {
        for (const M::BarPage& page : M::barPages(step)) {
            for (const M::Placement& p : page.placements) {
                for (BarNode& node : bar) {
                    if (node.start->field == p.node) node.standing = p.position;
                }
            }
            addState("makeup bar " + std::to_string(page.page) + (step > 0 ? "" : " again"));
        }
    }
}

std::vector<Layout> layouts() {
    std::vector<Layout> out;
    const Screen spa = screenOf(ScreenId::Spa, "spa");
    const Screen spaStrip = screenOf(ScreenId::Spa, "spa strip", true);
    const Screen makeup = screenOf(ScreenId::Makeup, "makeup");
    const Screen dressUp = screenOf(ScreenId::Dressup, "dress-up");
    const Screen photo = screenOf(ScreenId::Photo, "photo view");

    // The spa's page arrows as the first turn shows them, and its strip's icons of page 0 in
    // the screen's units (the strip stands at kStripPosition).
    auto spaPicture = [](spa::NodeField field) {
        for (const spa::LayoutRow& row : spa::kLayout) {
            if (row.field == field) return std::string(row.file);
        }
        return std::string();
    };
    const std::vector<Control> arrows = {
        at(spaPicture(&spa_screen_playarea::back_arrow), spa::kBackArrowShown),
        at(spaPicture(&spa_screen_playarea::next_arrow), spa::kNextArrowShown)};
    out.push_back({"spa arrows", spa, arrows});
    Layout icons{"spa icons", spaStrip, {}};
    for (const spa::ToolStep& step : spa::kSteps) {
        const spa::StripIcon& icon = step.icon;
        if (icon.xAfterWindowWidth || icon.position.x > 768) continue;
        icons.controls.push_back(at(icon.image, icon.position + spa::kStripPosition, icon.scale));
    }
    icons.controls.insert(icons.controls.end(), arrows.begin(), arrows.end());
    out.push_back(icons);

    addMakeupBar(out, makeup);
    for (const Makeup_screen_playarea::Category& c : Makeup_screen_playarea::categories()) {
        addPanelStates(out, makeup, Makeup_screen_playarea::panelLayout(), c.panel);
    }

    Layout buttons{"dress-up buttons", dressUp, {}};
    for (Dressup_playarea::Category category : Dressup_playarea::kCategories) {
        const Dressup_playarea::Row& row = Dressup_playarea::row(category);
        buttons.controls.push_back(at(row.buttonPicture, row.buttonPlace));
    }
    buttons.controls.push_back(
        at(Dressup_playarea::kNextButtonPicture, Dressup_playarea::kNextButtonPosition));
    out.push_back(buttons);
    for (Dressup_playarea::Category category : Dressup_playarea::kCategories) {
        addPanelStates(out, dressUp, Dressup_playarea::panelLayout(),
                       Dressup_playarea::row(category).panel);
    }

    using P = photo_view_playarea;
    Control background = at(P::kBackgroundButtonPicture, P::kBackgroundButtonPosition);
    background.scaleMin = P::kBackgroundButtonPressedScale;
    out.push_back({"photo view", photo, {at(P::kCameraPicture, P::kCameraPosition), background}});
    return out;
}

/// Every way a layout falls short: a tap on a control's drawn centre that misses it, that also
/// presses another control (one whose box holds the tested point and, for a thumbnail, whose
/// drawing lies under the finger), or two controls whose drawings overlap.
std::vector<std::string> shortcomings(const Layout& l) {
    std::vector<std::string> out;
    const auto& cs = l.controls;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Control& c = cs[i];
        EXPECT_NE(assets_test::entryFor(c.file), nullptr) << c.file;
        float ty = tapped(l.screen, c);
        for (float s : {c.scaleMin, c.scaleMax}) {
            if (!boxOf(c, s).contains(c.x, ty)) {
                out.push_back(l.name + ": a tap on " + c.file + " misses it");
                break;
            }
        }
        for (std::size_t j = 0; j < cs.size(); ++j) {
            const Control& o = cs[j];
            const bool underTheFinger =
                !o.answersWhereDrawn || drawnOf(o, o.scaleRest).contains(c.x, drawnCentreY(c));
            if (j != i && boxOf(o, o.scaleMax).contains(c.x, ty) && underTheFinger) {
                out.push_back(l.name + ": a tap on " + c.file + " also presses " + cs[j].file);
            }
            if (j > i && drawnOf(c, c.scaleRest).meets(drawnOf(cs[j], cs[j].scaleRest))) {
                out.push_back(l.name + ": " + c.file + " overlaps " + cs[j].file);
            }
        }
    }
    return out;
}

TEST(PackHitAreas, TapsOnDrawnCentresPressTheirControlAlone) {
    // Pictures that two screens share are drawn, through their bodies, where both take them.
    for (const Layout& l : layouts()) {
        for (const std::string& s : shortcomings(l)) ADD_FAILURE() << s;
    }
}

/// Where a control's picture draws in the layer, as the engine measures its pixels: the
/// smallest box that holds every pixel with some alpha (a pixel wider each way), at its scale.
Box measuredDrawnOf(const Control& c) {
    SDL_Surface* loaded = IMG_Load((std::string(MIRAVELLE_TEST_ASSETS) + "/" + c.file).c_str());
    EXPECT_NE(loaded, nullptr) << c.file;
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const eng::Rect drawn = eng::measurePicture(rgba).drawn;
    SDL_FreeSurface(rgba);
    const Box box = boxOf(c, c.scaleRest);
    const float s = c.scaleRest;
    return {box.x0 + drawn.minX() * s, box.y0 + drawn.minY() * s, box.x0 + drawn.maxX() * s,
            box.y0 + drawn.maxY() * s};
}

/// The least gap a child sees between two drawn parts of a side panel's page, in design units
/// as the screen draws them.
constexpr float kVisibleGap = 8;

/// How far apart two boxes of the layer are drawn, on a screen squeezed about y = 512: the
/// wider of the gaps across and up (negative where they overlap).
float drawnGap(const Box& a, const Box& b, float squeeze) {
    const auto drawnY = [&](float y) { return 512 + (y - 512) * squeeze; };
    const float across = std::max(a.x0 - b.x1, b.x0 - a.x1);
    const float up = std::max(drawnY(a.y0) - drawnY(b.y1), drawnY(b.y0) - drawnY(a.y1));
    return std::max(across, up);
}

TEST(PackHitAreas, ThumbnailsOfAPageDrawApartAtRest) {
    // A thumbnail answers where its picture draws, so two of a page that drew into each other
    // would share taps, and a child tells them apart by the gap between them: at rest, on every
    // page of every category of both side panels, the drawn boxes of the thumbnails and of the
    // page button the page shows stand a visible gap apart as drawn.
    std::vector<Layout> pages;
    for (const Makeup_screen_playarea::Category& c : Makeup_screen_playarea::categories()) {
        addPanelStates(pages, screenOf(ScreenId::Makeup, "makeup"),
                       Makeup_screen_playarea::panelLayout(), c.panel);
    }
    for (Dressup_playarea::Category category : Dressup_playarea::kCategories) {
        addPanelStates(pages, screenOf(ScreenId::Dressup, "dress-up"),
                       Dressup_playarea::panelLayout(), Dressup_playarea::row(category).panel);
    }
    for (const Layout& page : pages) {
        std::vector<Box> drawn;
        for (const Control& c : page.controls) drawn.push_back(measuredDrawnOf(c));
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                EXPECT_GE(drawnGap(drawn[i], drawn[j], page.screen.squeeze), kVisibleGap)
                    << page.name << ": " << page.controls[i].file << " and "
                    << page.controls[j].file;
            }
        }
    }
}

TEST(PackHitAreas, MainMenuPlayButtonTakesTouchesUpTo30BelowItsBox) {
    // The main menu's height shift: a touch up to 30 under the box still counts, one 30 under
    // the top does not.
    const TouchShift shift = gameScreens()[static_cast<std::size_t>(ScreenId::MainMenu)].touchShift;
    const eng::Vec2 play = HelloWorld::kPlayButtonPosition;
    const Box b = boxOf(at("Play-Button.png", play), 1.0f);
    EXPECT_TRUE(b.contains(play.x, shiftedTouchHeight(shift, b.y0 - 29)));
    EXPECT_FALSE(b.contains(play.x, shiftedTouchHeight(shift, b.y1 - 29)));
}

/// The row of the spa's layout that makes `field`.
const spa::LayoutRow& spaRow(spa::NodeField field) {
    const auto* row = std::ranges::find(spa::kLayout, field, &spa::LayoutRow::field);
    EXPECT_NE(row, std::end(spa::kLayout)) << "a step names a node the spa's layout does not make";
    return row != std::end(spa::kLayout) ? *row : spa::kLayout[0];
}

/// The face parts a step works on, each where it stands: the numbered items at their spots,
/// or the nodes of a set (eyebrow hairs, dark circles) where the layout puts them.
std::vector<Control> partsOf(const spa::ToolStep& step) {
    std::vector<Control> parts;
    if (step.items == spa::Items::BrowHairs || step.items == spa::Items::DarkCircles) {
        const auto fields = step.items == spa::Items::BrowHairs
                                ? std::span<const spa::NodeField>(spa::kBrowHairs)
                                : std::span<const spa::NodeField>(spa::kDarkCircles);
        for (spa::NodeField field : fields) {
            const spa::LayoutRow& row = spaRow(field);
            parts.push_back(at(row.file, row.position, row.scale));
        }
        return parts;
    }
    const std::span<const eng::Vec2> spots =
        step.items == spa::Items::Drops  ? std::span<const eng::Vec2>(spa::kDropSpots)
        : step.items == spa::Items::None ? std::span<const eng::Vec2>()
                                         : std::span<const eng::Vec2>(spa::kPimpleSpots);
    for (const spa::LayoutRow& row : spa::kLayout) {
        if (row.items != step.items || row.items == spa::Items::None) continue;
        for (eng::Vec2 spot : spots) parts.push_back(at(row.file, spot));
    }
    return parts;
}

TEST(PackHitAreas, SpaToolsMeetEachFacePartTheyWorkOn) {
    for (const spa::ToolStep& step : spa::kSteps) {
        if (!step.workSpot) continue;  // the steamer and the lotion work without touching
        SCOPED_TRACE("step " + std::to_string(step.step));
        const spa::LayoutRow& tool = spaRow(step.workSpot);
        auto spotAt = [&](eng::Vec2 p) { return boxOf(at(tool.file, p), tool.scale); };
        // The tool's work spot on each part it works on meets it; a remover, which treats
        // only the first part it meets, meets no other.
        const std::vector<Control> parts = partsOf(step);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const Box spot = spotAt({parts[k].x, parts[k].y});
            EXPECT_TRUE(spot.meets(boxOf(parts[k], 1.0f))) << parts[k].file << " " << k;
            if (step.family != spa::Family::Remover) continue;
            for (std::size_t j = 0; j < parts.size(); ++j) {
                EXPECT_TRUE(j == k || !spot.meets(boxOf(parts[j], 1.0f))) << k << " meets " << j;
            }
        }
        if (!step.face) continue;
        // A slice meets the slot on the eye where the slot stands; a mask that a tool fills
        // or washes is big enough for the tool's spot anywhere on the face.
        const spa::LayoutRow& face = spaRow(step.face);
        const Box faceBox = boxOf(at(face.file, face.position), face.scale);
        const std::vector<eng::Vec2> where =
            step.family == spa::Family::Cucumber
                ? std::vector<eng::Vec2>{face.position}
                : std::vector<eng::Vec2>(std::begin(spa::kPimpleSpots),
                                         std::end(spa::kPimpleSpots));
        for (eng::Vec2 p : where) {
            EXPECT_TRUE(faceBox.meets(spotAt(p))) << face.file << " at " << p.x << ", " << p.y;
        }
    }
}

}  // namespace
