/*
 * Checks that a name is put together from text and numbers, and that a full buffer cuts the rest
 * off and reports it.
 */
#include "engine/core/name_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameBuffer, BuildsANameFromPiecesAndNumbers) {
    struct Case {
        const char* before;
        int number;
        const char* after;
        const char* name;
    };
    // The last two cover a minus sign and the largest 32-bit int.
    const Case cases[] = {
        {"Hair ", 3, "_Penal.png", "Hair 3_Penal.png"},
        {"Makeup_Nose Ring ", 10, "_Use.png", "Makeup_Nose Ring 10_Use.png"},
        {"", -7, "", "-7"},
        {"", 2147483647, ".png", "2147483647.png"},
    };
    for (const Case& c : cases) {
        eng::NameBuffer name;
        name.append(c.before).append(c.number).append(c.after);
        EXPECT_EQ(name.view(), c.name);
        EXPECT_STREQ(name.c_str(), c.name);
        EXPECT_FALSE(name.overflowed());
    }
}

TEST(NameBuffer, KeepsWhatFitsAndSaysSomethingDidNot) {
    eng::NameBuffer name;
    const std::string exactly(eng::NameBuffer::kCapacity, 'a');
    name.append(exactly);
    EXPECT_FALSE(name.overflowed());
    // Neither the text nor the number finds room, and what is already there stays.
    name.append(".png").append(5);
    EXPECT_TRUE(name.overflowed());
    EXPECT_EQ(name.view(), exactly);
    // The terminator sits just past the last of the kCapacity characters.
    EXPECT_EQ(name.c_str()[eng::NameBuffer::kCapacity], '\0');
}

}  // namespace
