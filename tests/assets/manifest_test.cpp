#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "manifest_file.h"

using assets::Entry;
using assets::Kind;
using assets_test::packManifest;

namespace {

TEST(AssetManifest, ParsesWithoutErrorsAndNamesEveryFileOnce) {
    const auto& m = packManifest();
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    ASSERT_GT(m.entries.size(), 400u);
    std::set<std::string> seen;
    for (const Entry& e : m.entries) EXPECT_TRUE(seen.insert(e.file).second) << "twice: " << e.file;
}

TEST(AssetManifest, EveryEntryHasAUsableKindAndSize) {
    int fonts = 0;
    for (const Entry& e : packManifest().entries) {
        SCOPED_TRACE(e.file);
        switch (e.kind) {
            case Kind::Picture:
                EXPECT_TRUE(e.file.ends_with(".png"));
                EXPECT_GT(e.width, 0);
                EXPECT_GT(e.height, 0);
                if (e.shape == "background" && e.option("style", "") == "dim") {
                    // drawn inside a screen squeezed to 0.85, it still covers the window
                    EXPECT_GE(e.width * 0.85, 768);
                    EXPECT_GE(e.height * 0.85, 1024);
                } else if (e.shape == "background") {
                    EXPECT_EQ(e.width, 768);
                    EXPECT_EQ(e.height, 1024);
                }
                break;
            case Kind::Sound:
                EXPECT_TRUE(e.file.ends_with(".mp3") || e.file.ends_with(".wav"));
                EXPECT_GT(e.seconds, 0.05);
                EXPECT_GT(e.hertz, 20.0);
                break;
            case Kind::Particles: {
                EXPECT_TRUE(e.file.ends_with(".plist"));
                EXPECT_GT(e.width, 0);
                // a named texture must itself be a picture of the pack
                if (!e.label.empty()) {
                    const Entry* texture = assets_test::entryFor(e.label);
                    ASSERT_NE(texture, nullptr) << e.label;
                    EXPECT_EQ(texture->kind, Kind::Picture);
                }
                break;
            }
            case Kind::Font:
                ++fonts;
                EXPECT_EQ(e.file, "fonts/Marker Felt.ttf");
                EXPECT_TRUE(e.label.ends_with(".ttf") || e.label.ends_with(".otf"));
                break;
        }
    }
    EXPECT_EQ(fonts, 1);
}

/// Splits "Dress 7_Use.png" into the family "Dress %d_Use.png" and the number 7, using the
/// last run of digits in the name.
std::pair<std::string, int> family(const std::string& name) {
    std::size_t end = name.find_last_of("0123456789");
    if (end == std::string::npos) return {name, 0};
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    if (end - start > 2) return {name, 0};  // a long number is part of the name itself
    return {name.substr(0, start) + "%d" + name.substr(end + 1),
            std::stoi(name.substr(start, end - start + 1))};
}

TEST(AssetManifest, NumberedFamiliesRunFromOneToTenOrElevenAndShareOneCanvas) {
    std::map<std::string, std::map<int, const Entry*>> families;
    for (const Entry& e : packManifest().entries) {
        auto [pattern, n] = family(e.file);
        if (n > 0) families[pattern][n] = &e;
    }
    int complete = 0;
    for (const auto& [pattern, members] : families) {
        // The chooser's tiles, one per activity, and small fixed sets (slices) are not item
        // families.
        if (pattern == "Level-%d.png" || members.size() < 5) continue;
        SCOPED_TRACE(pattern);
        int last = pattern == "Language_%d.png" || pattern == "Language_title_%d.png" ? 11 : 10;
        ASSERT_EQ(members.size(), static_cast<std::size_t>(last));
        EXPECT_EQ(members.begin()->first, 1);
        EXPECT_EQ(members.rbegin()->first, last);
        const Entry& first = *members.begin()->second;
        // A member whose drawing is placed in part of its canvas for the slot it is shown in
        // (body=) has a box of its own; the others share one canvas, so worn layers stay where
        // they are when the picture is swapped.
        const Entry* plain = nullptr;
        for (const auto& [n, e] : members) {
            if (e->has("body")) continue;
            if (!plain) plain = e;
            EXPECT_EQ(e->width, plain->width) << n;
            EXPECT_EQ(e->height, plain->height) << n;
        }
        for (const auto& [n, e] : members) {
            EXPECT_EQ(e->option("x"), first.option("x")) << n;
            EXPECT_EQ(e->option("y"), first.option("y")) << n;
            EXPECT_EQ(e->number("item", n), n) << "item number of " << e->file;
        }
        ++complete;
    }
    // 20 makeup, 9 dress-up and 2 language families
    EXPECT_EQ(complete, 31);
}

TEST(AssetManifest, ReadsBadLinesAsErrorsNotEntries) {
    auto m = assets::parseManifest(
        "# comment\n"
        "png 10x10 button #ff00ff \"\" \"ok.png\"\n"
        "png 0x10 button #ff00ff \"\" \"zero.png\"\n"
        "png 10x10 button red \"\" \"colour.png\"\n"
        "wav 1s click 100hz \"\" \"kind.wav\"\n"
        "sound 1s click 100hz \"\" \"open.mp3\n"
        "sound 0.5s click 900hz \"\" \"fine.mp3\" loop\n");
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[0].file, "ok.png");
    EXPECT_EQ(m.entries[1].file, "fine.mp3");
    EXPECT_TRUE(m.entries[1].has("loop"));
    EXPECT_EQ(m.errors.size(), 4u);
}

}  // namespace
