#pragma once

#include <array>
#include <cstddef>

#include "engine/math/geometry.h"

/// The dress-up princess as the dress-up screen and the photo view both build her, in drawing
/// order: the background, her body and face, then the six worn layers in their default
/// items. Each worn picture of a category is drawn for its layer's place here, so the two
/// screens dress her alike.
namespace dress_up_figure {

struct Picture {
    const char* file;
    eng::Vec2 position;
    int zOrder;
};

enum Row : std::size_t {
    Background,
    Character,
    EyeShadow,
    EyeWhite,
    EyeLash,
    Blusher,
    LeftEyeBall,
    RightEyeBall,
    Lips,
    Shoes,
    Dress,
    Necklace,
    Hair,
    Earring,
    Bracelet,
    kRows
};
/// The first of the six worn layers.
inline constexpr std::size_t kFirstWorn = Shoes;

// clang-format off
inline constexpr std::array<Picture, kRows> kPictures{{
    {"Dress_I Pad Size.png",     {384, 512},                 0},
    {"dress_Character.png",      {384, 520},                 0},
    {"Eye-Shadow-8_Use.png",     {395.979919f, 924.322815f}, 0},
    {"dress_Eye-White-Part.png", {395.979919f, 919.330933f}, 0},
    {"Eye-Lash-1_Use.png",       {396.978241f, 919.330933f}, 0},
    {"Blusher-1_Use.png",        {397.976654f, 890.378479f}, 0},
    {"Left-Eye-Ball.png",        {373.017639f, 918.332642f}, 0},
    {"Right-Eye-Ball.png",       {418.94223f, 918.332642f},  0},
    {"Lips-1_Use.png",           {396.978241f, 879.396606f}, 0},
    {"Shoe 3_use.png",           {460.873352f, 146.600174f}, 0},
    {"Dress 4_Use.png",          {397.974976f, 448.109894f}, 5},
    {"Neckless-8_Use.png",       {399.974976f, 793.539185f}, 5},
    {"Hair-8_Use.png",           {399.973328f, 875.403137f}, 6},
    {"Earing-4_Use.png",         {396.978241f, 876.401489f}, 10},
    {"Braclate 5_Use.png",       {522, 703},                 500},
}};
// clang-format on

}  // namespace dress_up_figure
