// The pack's picture sizes are the game's hit areas. Screens are drawn squeezed about y = 512
// while most touch handlers compare the window point (some shifted up) with boxes in the
// layer's own units. These tests tap the drawn centre of every hit-tested control of the
// activities' layouts and check where the tap lands, using the sizes of the manifest. The
// front screens and the chooser, whose pictures are drawn in part of their canvas, are tapped
// wherever they are drawn through the running game (tests/hit_areas).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "manifest_file.h"

namespace {

/// How a screen's touch handler turns a window point into the point it tests.
enum class Touch { Window, Up44FromMiddle, IntoLayer };

struct Screen {
    const char* name;
    float squeeze;
    Touch touch;
};

constexpr Screen kSpa{"spa", 0.85f, Touch::Window};
constexpr Screen kSpaStrip{"spa strip", 0.85f, Touch::IntoLayer};
constexpr Screen kMakeup{"makeup", 0.85f, Touch::Up44FromMiddle};
constexpr Screen kDressUp{"dress-up", 0.88f, Touch::Up44FromMiddle};
constexpr Screen kPhoto{"photo view", 0.85f, Touch::Window};

struct Control {
    std::string file;
    float x, y;
    float scaleMin = 1, scaleMax = 1;  ///< the range its pulse runs through
    float scaleRest = 1;               ///< the scale it is created with
    bool topAnchored = false;          ///< anchor (0.5, 1)
};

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

/// The point the handler tests when the player taps the control's centre as drawn.
float tapped(const Screen& s, const Control& c) {
    Box b = drawnOf(c, c.scaleRest);
    float drawn = 512 + ((b.y0 + b.y1) / 2 - 512) * s.squeeze;
    switch (s.touch) {
        case Touch::Window:
            return drawn;
        case Touch::Up44FromMiddle:
            return drawn >= 512 ? drawn + 44 : drawn;
        case Touch::IntoLayer:
            return 512 + (drawn - 512) / s.squeeze;
    }
    return drawn;
}

struct Layout {
    std::string name;
    Screen screen;
    std::vector<Control> controls;
};

std::vector<Control> column(const std::string& pattern, int first, float x, std::vector<float> ys,
                            float scale) {
    std::vector<Control> out;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        char name[96];
        std::snprintf(name, sizeof name, pattern.c_str(), first + static_cast<int>(i));
        out.push_back({name, x, ys[i], scale, scale, scale});
    }
    return out;
}

std::vector<Control> operator+(std::vector<Control> a, const std::vector<Control>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// The side-panel states of one category: its first page as opened, its second page, and its
/// first page again after the page-back button.
struct PanelCategory {
    const char* name;
    const char* thumbs;
    float scale;
    std::vector<float> opened, second, back;
    float forwardOpened;
};

std::vector<Layout> layouts() {
    std::vector<Layout> out;
    out.push_back({"spa arrows",
                   kSpa,
                   {{"down_panal_back_button.png", 30, 380.33f},
                    {"down_panal_next_button.png", 735.42f, 380.33f}}});
    // strip icons of page 0, in screen units (the strip stands 10 up)
    out.push_back({"spa icons",
                   kSpaStrip,
                   {{"Face Mask Cream .png", 140.38f, 230.42f},
                    {"Shower.png", 414.95f, 250.5f},
                    {"Towle penal.png", 665.54f, 205.52f},
                    {"down_panal_back_button.png", 30, 380.33f},
                    {"down_panal_next_button.png", 735.42f, 380.33f}}});
    const Control next{"down_panal_next_button.png", 735.422363f, 310.334534f};
    const Control back{"down_panal_back_button.png", 30, 310.334534f};
    out.push_back({"makeup bar 1",
                   kMakeup,
                   {{"Lence-Tool-Penal.png", 150, 190},
                    {"Eye-Lash-Tool-Penal.png", 370, 230},
                    {"Eye-Shadow-Tool.png", 650, 200},
                    next}});
    out.push_back({"makeup bar 2",
                   kMakeup,
                   {{"Comb-Tool-penal.png", 150, 200},
                    {"Lipstick-Penal.png", 380, 230},
                    {"Blusher-Tool-Penal.png", 650, 200},
                    next,
                    back}});
    out.push_back({"makeup bar 2 again",
                   kMakeup,
                   {{"Comb-Tool-penal.png", 150, 200},
                    {"Lipstick-Penal.png", 370, 230},
                    {"Blusher-Tool-Penal.png", 650, 200},
                    next,
                    back}});
    out.push_back(
        {"makeup bar 3",
         kMakeup,
         {{"Earing-Tool-Penal.png", 150, 200}, {"Neckless-Tool-Penal.png", 620, 200}, next, back}});
    out.push_back(
        {"makeup bar 4",
         kMakeup,
         {{"Neckless-Tool-Penal.png", 150, 200}, {"Neckless-Tool-Penal.png", 620, 200}, back}});

    const std::vector<float> y5 = {925, 810, 695, 580, 465};
    const std::vector<PanelCategory> makeup = {
        {"lens", "Lence %d_Penal.png", 1.0f, y5, y5, y5, 370},
        {"eye lash",
         "Eye Lash %d_Penal.png",
         0.8f,
         {915, 810, 695, 580, 465},
         {920, 810, 695, 580, 465},
         {915, 810, 695, 580, 465},
         375},
        {"eye shadow", "Eye Shadow %d_Penal.png", 0.7f, y5, y5, y5, 375},
        {"hair", "Hair %d_Penal.png", 0.6f, y5, {915, 800, 685, 570, 455}, y5, 375},
        {"lips", "Lip %d_Penal.png", 1.0f, y5, y5, y5, 375},
        {"blusher", "Blusher %d_Penal.png", 1.0f, y5, y5, y5, 375},
        {"earring", "Earing %d_Penal.png", 1.0f, y5, y5, y5, 375},
        {"necklace",
         "neckless_panel_%d.png",
         0.5f,
         y5,
         {915, 810, 695, 580, 450},
         {920, 810, 695, 580, 465},
         375},
        {"bindi",
         "Makeup_Bindi %d_Penal.png",
         1.0f,
         y5,
         {915, 810, 695, 580, 450},
         {915, 810, 695, 580, 450},
         375},
        {"nose ring",
         "Makeup_Nose Ring %d_Penal.png",
         1.0f,
         y5,
         {915, 810, 695, 580, 450},
         {915, 810, 695, 580, 450},
         375},
    };
    for (const PanelCategory& c : makeup) {
        std::string n = std::string("makeup ") + c.name;
        out.push_back(
            {n + " opened", kMakeup,
             column(c.thumbs, 1, 715, c.opened, c.scale) +
                 std::vector<Control>{{"dress_up_next_button.png", 725.437134f, c.forwardOpened}}});
        out.push_back({n + " page 2", kMakeup,
                       column(c.thumbs, 6, 715, c.second, c.scale) +
                           std::vector<Control>{{"dress_up_back_button.png", 716, 1000}}});
        out.push_back({n + " page 1 again", kMakeup,
                       column(c.thumbs, 1, 715, c.back, c.scale) +
                           std::vector<Control>{{"dress_up_next_button.png", 726.437134f, 370}}});
    }

    out.push_back({"dress-up buttons",
                   kDressUp,
                   {{"Dress button.png", 70, 820},
                    {"Earing Button.png", 70, 690},
                    {"Hair Button.png", 70, 560},
                    {"Neckless button.png", 70, 430},
                    {"Braclate Button.png", 70, 300},
                    {"Shoe_Buttoon.png", 70, 170},
                    {"Next.png", 710, 960}}});
    const std::vector<PanelCategory> dressUp = {
        {"hair",
         "Hair %d_Penal.png",
         0.6f,
         {755, 650, 530, 400, 280},
         {740, 630, 540, 400, 280},
         {750, 650, 530, 400, 280},
         171.559189f},
        {"dress",
         "Dress %d_Penal.png",
         0.6f,
         {750, 620, 495, 375, 255},
         {750, 620, 495, 375, 255},
         {750, 620, 495, 375, 255},
         170.559189f},
        {"earring",
         "Earing %d_Penal.png",
         0.6f,
         {750, 630, 515, 415, 300},
         {750, 630, 515, 415, 300},
         {750, 630, 515, 415, 300},
         171.559189f},
        {"necklace",
         "neckless_panel_%d.png",
         0.6f,
         {730, 630, 530, 420, 300},
         {730, 630, 530, 420, 300},
         {730, 630, 530, 420, 300},
         171.559189f},
        {"bracelet",
         "Braclate %d_Penal.png",
         0.6f,
         {730, 620, 500, 370, 260},
         {730, 620, 500, 370, 260},
         {730, 620, 500, 370, 260},
         171.559189f},
        {"shoes",
         "Shoe_panel_%d.png",
         0.6f,
         {745, 610, 485, 365, 250},
         {725, 610, 485, 365, 260},
         {740, 610, 485, 365, 250},
         171.559189f},
    };
    for (const PanelCategory& c : dressUp) {
        std::string n = std::string("dress-up ") + c.name;
        out.push_back(
            {n + " opened", kDressUp,
             column(c.thumbs, 1, 715, c.opened, c.scale) +
                 std::vector<Control>{{"dress_up_next_button.png", 726.437134f, c.forwardOpened}}});
        out.push_back({n + " page 2", kDressUp,
                       column(c.thumbs, 6, 715, c.second, c.scale) +
                           std::vector<Control>{{"dress_up_back_button.png", 716, 839.46051f}}});
        out.push_back(
            {n + " page 1 again", kDressUp,
             column(c.thumbs, 1, 715, c.back, c.scale) +
                 std::vector<Control>{{"dress_up_next_button.png", 726.437134f, 171.559189f}}});
    }
    out.push_back(
        {"photo view",
         kPhoto,
         {{"Camera-Button.png", 85, 750}, {"Bg-Change-Button.png", 85, 600, 0.9f, 1.0f}}});
    return out;
}

/// Every way a layout falls short: a tap on a control's drawn centre that misses it, that also
/// presses another control, or two controls whose drawings overlap.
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
            if (j != i && boxOf(cs[j], cs[j].scaleMax).contains(c.x, ty)) {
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

TEST(PackHitAreas, MainMenuPlayButtonTakesTouchesUpTo30BelowItsBox) {
    // the +30 height shift: a touch up to 30 under the box still counts, one 30 under the top does
    // not
    Control play{"Play-Button.png", 384, 200};
    Box b = boxOf(play, 1.0f);
    EXPECT_TRUE(b.contains(384, b.y0 - 29 + 30));
    EXPECT_FALSE(b.contains(384, b.y1 - 29 + 30));
}

struct Reach {
    const char* marker;
    float markerScale;
    const char* part;
    std::vector<std::pair<float, float>> spots;
    bool oneAtATime;  ///< removers treat only the first spot they meet
};

TEST(PackHitAreas, SpaToolsMeetEachFacePartTheyWorkOn) {
    const std::vector<std::pair<float, float>> spots = {{253.21f, 650.71f}, {296.14f, 585.83f},
                                                        {496.81f, 650.73f}, {436.91f, 545.90f},
                                                        {392.98f, 685.67f}, {407.96f, 840.41f}};
    const std::vector<std::pair<float, float>> drops = {
        {318.11f, 808.51f}, {384.00f, 805.52f}, {454.88f, 814.50f}, {505.80f, 604.85f},
        {463.87f, 536.96f}, {330.09f, 509.00f}, {270.19f, 564.91f}, {299.14f, 632.80f},
        {381.00f, 630.80f}, {377.01f, 726.65f}};
    const char* star = "1471709227_Star Red.png";
    const std::vector<Reach> table = {
        {star, 0.8f, "Pimple.png", spots, true},
        {star, 0.9f, "Pimple-Dots'.png", spots, true},
        {star, 0.6f, "Water_Drop.png", drops, false},
        {star, 0.8f, "Left Eye Dark part.png", {{270.19f, 690.72f}}, false},
        {star, 0.8f, "Right Eye Dark Part.png", {{472.85f, 690.72f}}, false},
        {star, 0.8f, "Hair-1_Left-Eye-Brow'.png", {{248.22f, 800.53f}}, false},
        {star, 0.8f, "Hair-3_Right-Eye-Brow.png", {{517.78f, 788.55f}}, false},
        {"LEft Cuce Use.png", 1.0f, "LEft Cuce Use.png", {{276.18f, 705.68f}}, false},
        {"Right Cuce Use.png", 1.0f, "Right Cuce Use.png", {{471.86f, 697.70f}}, false},
    };
    for (const Reach& r : table) {
        SCOPED_TRACE(r.part);
        for (std::size_t k = 0; k < r.spots.size(); ++k) {
            auto [x, y] = r.spots[k];
            Box marker = boxOf({r.marker, x, y}, r.markerScale);
            EXPECT_TRUE(marker.meets(boxOf({r.part, x, y}, 1.0f))) << k;
            if (!r.oneAtATime) continue;
            for (std::size_t j = 0; j < r.spots.size(); ++j) {
                auto [ox, oy] = r.spots[j];
                EXPECT_TRUE(j == k || !marker.meets(boxOf({r.part, ox, oy}, 1.0f)))
                    << k << " meets " << j;
            }
        }
    }
    // the mask is big enough for the cream's marker anywhere on the face
    Box mask = boxOf({"Face Mask.png", 381, 660}, 1.0f);
    for (auto [x, y] : spots) EXPECT_TRUE(mask.meets(boxOf({star, x, y}, 0.7f)));
}

}  // namespace
