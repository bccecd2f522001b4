/*
 * Checks the size, colour, alignment and failure handling of text labels by looking at the pixels
 * of the texture a label makes. No test here calls start(), so labels are examined through their
 * surfaces in memory, without an engine or a view. The fixture puts a real font under the
 * temporary asset root before a test body runs, and the captured log shows whether a label
 * complained.
 */
#include "engine/text/text_label.h"

#include <filesystem>

#include "render_fixture.h"

namespace {

using eng::HAlign;
using eng::TextLabel;
using eng::VAlign;

// Relative to the asset root, which is how the labels are given it; the space in the name is part
// of the path.
constexpr const char* kFont = "fonts/Test Sans.ttf";

class TextLabelTest : public render_test::RenderTest {
protected:
    // The base constructor has already made the asset root, so the font can be copied into it.
    // copy_file throws if the system font is absent, so a test cannot go on without it.
    TextLabelTest() {
        std::filesystem::create_directories(assets() + "fonts");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   assets() + kFont);
    }

    /// The first and last rows and columns that hold ink, from the label's own pixels.
    struct Ink {
        // -1 means no ink was found, which is also the result for a label without a surface.
        int top = -1, bottom = -1, left = -1, right = -1;
    };
    static Ink inkOf(const TextLabel& label) {
        Ink ink;
        SDL_Surface* s = label.texture()->surface();
        for (int y = 0; s && y < s->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                // Byte 3 of a pixel is its alpha. Anything under half opaque is skipped, so faint
                // smoothed edges do not widen the bounds.
                if (row[x * 4 + 3] < 128) continue;
                // Rows are visited from the top, so the first hit is the top and the latest is the
                // bottom; columns need a real minimum and maximum across rows.
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                ink.right = std::max(ink.right, x);
            }
        }
        return ink;
    }
};

TEST_F(TextLabelTest, HeightFollowsThePointSizeAsPixelsPerEm) {
    auto normal = TextLabel::create("Princess Is Waiting For you", kFont, 45);
    auto large = TextLabel::create("Princess Is Waiting For you", kFont, 90);
    const eng::Size n = normal->contentSize();
    const eng::Size l = large->contentSize();
    // A line is one em plus the font's ascent and descent overhang.
    EXPECT_GE(n.height, 45.0f);
    // For 45 points the line must be between 45 and 63 pixels high.
    EXPECT_LE(n.height, 45.0f * 1.4f);
    EXPECT_NEAR(l.height, 2 * n.height, 3.0f);
    EXPECT_NEAR(l.width, 2 * n.width, 0.02f * n.width) << "hinting moves glyphs a little";
    EXPECT_EQ(normal->texture()->size(), n);
    EXPECT_EQ(normal->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(log().empty());
}

TEST_F(TextLabelTest, GlyphsAreWhiteSoTheNodeColourTintsThem) {
    auto label = TextLabel::create("Miravelle", kFont, 45);
    SDL_Surface* s = label->texture()->surface();
    ASSERT_NE(s, nullptr);
    int solid = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const unsigned char* p = row + x * 4;
            if (p[3] == 255) {
                ++solid;
                // The sum reaches 765 only when all three channels are 255.
                EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
            }
        }
    }
    // Without enough solid pixels the loop above would pass having checked nothing.
    EXPECT_GT(solid, 100);
    label->setTextColour({255, 0, 0});
    EXPECT_EQ(label->color(), (eng::Color3B{255, 0, 0}));
}

TEST_F(TextLabelTest, MissingFontOrEmptyTextGiveAnEmptyLabel) {
    auto missing = TextLabel::create("Hello", "fonts/Nowhere.ttf", 45);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->contentSize(), eng::Size());
    EXPECT_EQ(warningsMentioning("fonts/Nowhere.ttf"), 1);

    auto blank = TextLabel::create("", kFont, 45);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->contentSize(), eng::Size());
    // A label created empty keeps its font and size, so text given later still renders.
    blank->setString("Back again");
    EXPECT_GT(blank->contentSize().width, 0.0f);
    blank->setString("");
    EXPECT_EQ(blank->contentSize(), eng::Size());
    EXPECT_EQ(log().size(), 1u) << "only the missing font is reported";
}

TEST_F(TextLabelTest, ABoxWrapsTheTextAndAlignsItInside) {
    const std::string text = "Dear Girls are you waiting for Miravelle";
    const eng::Size box{300, 400};
    struct Case {
        HAlign h;
        VAlign v;
        bool inkAtLeft, inkAtTop;
    };
    // Opposite corners, so that each edge is expected to have ink in one case and none in the
    // other.
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, true, true},
        {HAlign::Right, VAlign::Bottom, false, false},
    };
    // Height of the same text without a box, the measure for wrapping: ink spanning more than this
    // needs at least two lines.
    const int oneLine = int(TextLabel::create(text, kFont, 30)->contentSize().height);
    for (const Case& c : cases) {
        auto label = TextLabel::create(text, kFont, 30, box, c.h, c.v);
        EXPECT_EQ(label->contentSize(), box);
        const Ink ink = inkOf(*label);
        EXPECT_GT(ink.bottom - ink.top, oneLine) << "the text wraps onto several lines";
        // Ink within 20 pixels of an edge counts as touching it, hence 280 of 300 across and 380
        // of 400 down.
        EXPECT_EQ(ink.left < 20, c.inkAtLeft) << "left ink at " << ink.left;
        EXPECT_EQ(ink.right > 280, !c.inkAtLeft) << "right ink at " << ink.right;
        EXPECT_EQ(ink.top < 20, c.inkAtTop) << "top ink at " << ink.top;
        EXPECT_EQ(ink.bottom > 380, !c.inkAtTop) << "bottom ink at " << ink.bottom;
    }
}

}  // namespace
